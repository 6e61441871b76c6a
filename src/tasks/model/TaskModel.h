#pragma once

#include "tasks/model/ATCommand.h"
#include "tasks/model/ATTask.h"
#include "tasks/model/TelnetPara.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class QTimer;

enum class ConfirmOutcome {
    Confirmed,
    TableFull,   // every slot holds a confirmed task
    NoDialogue,  // the task being defined has no dialogue with a send string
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

// The automatic tasks of one program run: the task, dialogue and Telnet run
// tables and the schedule timers, each indexed by task number minus one.
// Slots below TaskCount have held a task; Holds says which still do, as a
// deleted task frees its slot for the next one confirmed. A task and its
// dialogue are only read while the slot holds them, by run threads too, and
// they are replaced or deleted only while no run of theirs is under way: a
// run thread is counted (RunThreadStarted) before it starts and until it has
// been joined, so no thread ever reads a task that is gone. Everything else
// belongs to the GUI thread, except the Telnet run slots, which a run frees
// from its own thread.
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

    // Frees the dialogue being defined and puts an empty one in its place,
    // which it returns; null, changing nothing, when the table is full and no
    // task is being edited.
    ATCommand *NewDialogue();
    // Frees the dialogue being defined and leaves its slot empty.
    void DropDialogue();
    // Null when there is none.
    ATCommand *DialogueBeingDefined();
    // Whether the dialogue being defined exists and holds a send string.
    bool DialogueReady() const;

    // Takes the task into the first free slot (its index goes to `confirmed`
    // when given) with the dialogue being defined, makes its schedule timer,
    // started, and counts the task. Any other outcome changes nothing, so the
    // next attempt takes the same slot.
    ConfirmOutcome ConfirmTask(const ATTask &task, int *confirmed = nullptr);
    // The task at `index` is being edited: the dialogue being defined becomes
    // a copy of its dialogue, and the dialogue calls work in a full table too.
    void BeginEdit(int index);
    // Back to defining new tasks; the dialogue being defined goes.
    void EndEdit();

    // Puts the task and the dialogue being defined in place of the task at
    // `index` and schedules it anew, as ConfirmTask does; refused while the
    // task runs. The slot keeps its task file.
    ConfirmOutcome ReplaceTask(int index, const ATTask &task);
    // Frees the slot: its schedule, task, dialogue and task file go. Refused
    // (false, nothing changed) while the task runs.
    bool DeleteTask(int index);

    // A confirmed task and its dialogue; std::out_of_range for any other index.
    const ATTask &Task(int index) const;
    const ATCommand &Dialogue(int index) const;

    // GUI thread: the file in which the task lasts; empty when it has none
    // (writing it failed), so it ends with the program.
    QString TaskFile(int index) const;
    void SetTaskFile(int index, const QString &path);

    // GUI thread from here to RequestStopTaskTimer.
    TaskState State(int index) const;
    // Whether the task's schedule can still start it: its timer ticks until
    // the schedule ends, and a stopped timer never restarts.
    bool TaskTimerActive(int index) const;
    // Ends the schedule of a task that can still start, and that of a one-shot
    // task whose run fails; any other ended schedule stays as it ended (a
    // canceled task whose last run fails stays canceled).
    void EndSchedule(int index, ScheduleEnd why);
    // The next start of a looping task, shown as DateText and TimeText make
    // them of the moment in its own zone. No run reads them.
    void SetNextStart(int index, const QDateTime &moment);
    // A run thread of the scheduler starts for the task, or has ended: the
    // task is running from before its run claims the run slot until after it
    // gave the slot back and said whether it failed.
    void RunThreadStarted(int index);
    void RunThreadEnded(int index);
    // Any thread: the task's run failed, so its schedule ends as failed
    // (EndSchedule on the model's own thread, without waiting for it).
    void RequestStopTaskTimer(int index);

    // One run per task: a fresh state in the task's slot, or null while a run
    // of the task still holds the slot.
    TelnetPara *StartTelnetRun(int index);
    // The state of the task's active run; null when none is active.
    TelnetPara *TelnetRun(int index);
    // Frees the run's state and empties the slot; called by the run as it ends.
    void EndTelnetRun(int index);
    // One SSH run per task: false while an earlier run of the task is under way.
    bool BeginSshRun(int index);
    void EndSshRun(int index);

signals:
    void ScheduleTimerFired(int taskIndex);
    // Emitted by ConfirmTask once the task is counted, and by ReplaceTask.
    void TaskConfirmed(int taskIndex);
    // A run of the task started or ended, its schedule ended or its next
    // start moved: what a window shows of it may have changed.
    void TaskStateChanged(int taskIndex);

private:
    void CheckConfirmed(int index) const;
    bool RunSlotHeld(int index) const;
    void Schedule(int index, const ATTask &task);
    bool RoomForDialogue() const;

    // The dialogue being defined, until a Confirm takes it into a slot.
    std::unique_ptr<ATCommand> beingDefined_;
    bool editing_ = false;
    std::array<QString, Capacity> taskFiles_;
    std::array<std::unique_ptr<ATTask>, Capacity> TaskTable;
    std::array<std::unique_ptr<ATCommand>, Capacity> CommandTable;
    std::array<std::unique_ptr<TelnetPara>, Capacity> TelnetParaTable;
    std::array<std::unique_ptr<QTimer>, Capacity> TaskTimers;
    // Read by run threads through Task and Dialogue while the GUI thread
    // confirms; a run thread reads only its own task's slot.
    std::atomic<int> confirmedCount_ = 0;
    std::array<std::atomic<bool>, Capacity> held_{};
    std::array<bool, Capacity> sshRunActive_{};
    // GUI thread only, like the timers. What the schedule says: never Running.
    std::array<TaskState, Capacity> schedule_{};
    std::array<int, Capacity> runThreads_{};
    // Guards the Telnet run slots and the SSH run flags, which run threads change.
    mutable std::mutex runSlotsLock_;
};
