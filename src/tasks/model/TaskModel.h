#pragma once

#include "tasks/model/ATCommand.h"
#include "tasks/model/ATTask.h"
#include "tasks/model/TaskSpec.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QTimer;

enum class ConfirmOutcome {
    Confirmed,
    TableFull,   // every slot holds a confirmed task
    NoDialogue,  // the task's dialogue has no send string
    Running,     // the task to be replaced has a run under way
};

// Where a confirmed task stands. Running while a run of it is under way,
// whatever its schedule says; otherwise where its schedule stands.
enum class TaskState {
    NotStarted,   // a one-shot task before its start
    Waiting,      // a looping task between runs
    Running,
    Finished,     // the last start was made and its run has ended
    Canceled,     // Cancel, or the program closing
    StartPassed,  // its start had passed when it was confirmed
    Failed,       // a Telnet run failed, or the SSH library could not start
};

// Why a schedule ends; a schedule that has ended never starts the task again.
enum class ScheduleEnd { StartPassed, LastRunStarted, Canceled, RunFailed };

// Why no further task can be defined in this run of the program.
QString TaskTableFullText();
// Why a task just confirmed will never run.
QString StartPassedText();
// When a task just confirmed will first run, and how often after that.
QString FirstRunText(const ATTask &task);
// Why a task cannot be edited or deleted now.
QString TaskRunningText();

// The automatic tasks of one program run: the task and dialogue tables and the
// schedule timers, each indexed by task number minus one. Slots below
// TaskCount have held a task; Holds says which still do, as a deleted task
// frees its slot for the next one confirmed. A task is replaced or deleted
// only while no run of it is under way: a run thread is counted
// (RunThreadStarted) before it starts and until it has been joined. GUI
// thread only: a run reads the copy Spec makes as it starts.
class TaskModel : public QObject {
    Q_OBJECT
public:
    static constexpr int Capacity = 100;
    static constexpr int ScheduleIntervalMs = 500;

    explicit TaskModel(QObject *parent = nullptr);
    ~TaskModel() override;

    // One past the last slot that has held a task: the bound for walking the slots.
    int TaskCount() const { return confirmedCount_; }
    // Whether the slot holds a confirmed task now.
    bool Holds(int index) const;
    // The confirmed tasks the slots hold; the table is full at Capacity.
    int HeldCount() const;

    // Takes the task and its dialogue into the first free slot (its index
    // goes to `confirmed` when given), makes its schedule timer, started, and
    // counts the task. Any other outcome changes nothing, so the next attempt
    // takes the same slot.
    ConfirmOutcome ConfirmTask(const ATTask &task, const ATCommand &dialogue, int *confirmed = nullptr);
    // Puts the task and its dialogue in place of the task at `index` and
    // schedules it anew, as ConfirmTask does; refused while the task runs.
    // The slot keeps its task file.
    ConfirmOutcome ReplaceTask(int index, const ATTask &task, const ATCommand &dialogue);
    // Frees the slot: its schedule, task, dialogue and task file go. Refused
    // (false, nothing changed) while the task runs.
    bool DeleteTask(int index);

    // A confirmed task and its dialogue; std::out_of_range for any other index.
    const ATTask &Task(int index) const;
    const ATCommand &Dialogue(int index) const;
    // A copy of all a run of the task reads: its task, dialogue and task file.
    TaskSpec Spec(int index) const;

    // The file in which the task lasts; empty when it has none (writing it
    // failed), so it ends with the program.
    QString TaskFile(int index) const;
    void SetTaskFile(int index, const QString &path);

    TaskState State(int index) const;
    // Whether the task's schedule can still start it: its timer ticks until
    // the schedule ends, and a stopped timer never restarts.
    bool TaskTimerActive(int index) const;
    // Ends the schedule of a task that can still start, and that of a one-shot
    // task whose run fails; any other ended schedule stays as it ended (a
    // canceled task whose last run fails stays canceled).
    void EndSchedule(int index, ScheduleEnd why);
    // The next start of a looping task, shown as DateText and TimeText make
    // them of the moment in its own zone.
    void SetNextStart(int index, const QDateTime &moment);
    // A run thread of the scheduler starts for the task, or has been joined:
    // the task is running from before its run claims its run slot until after
    // the scheduler applied the run's report.
    void RunThreadStarted(int index);
    void RunThreadEnded(int index);

signals:
    void ScheduleTimerFired(int taskIndex);
    // Emitted by ConfirmTask once the task is counted, and by ReplaceTask.
    void TaskConfirmed(int taskIndex);
    // A run of the task started or ended, its schedule ended or its next
    // start moved: what a window shows of it may have changed.
    void TaskStateChanged(int taskIndex);

private:
    void CheckConfirmed(int index) const;
    void Schedule(int index, const ATTask &task, const ATCommand &dialogue);

    std::array<QString, Capacity> taskFiles_;
    std::array<std::unique_ptr<ATTask>, Capacity> TaskTable;
    std::array<std::unique_ptr<ATCommand>, Capacity> CommandTable;
    std::array<std::unique_ptr<QTimer>, Capacity> TaskTimers;
    int confirmedCount_ = 0;
    std::array<bool, Capacity> held_{};
    // What the schedule says: never Running.
    std::array<TaskState, Capacity> schedule_{};
    std::array<int, Capacity> runThreads_{};
};
