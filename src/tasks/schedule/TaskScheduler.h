#pragma once

#include "tasks/model/StartMoments.h"
#include "tasks/model/TaskModel.h"
#include "tasks/model/TaskSpec.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"
#include "tasks/runs/TaskRunSlot.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <optional>
#include <thread>

// Starts the runs of the confirmed tasks when their start moments come, on the
// GUI thread, each run on a thread of its own that the scheduler owns.
//
// A tick starts a run when the task's start moment lies after the second its
// previous tick (or its Confirm) looked at and not after the present second.
// So a start second in which no tick fell (a busy GUI thread, a suspended
// machine) still runs once, late, while a moment already past at Confirm never
// runs: its schedule ends at Confirm and the model says why. A looping task's
// next start then follows StartMoments' rules; a one-shot task's schedule ends
// once its run has started.
//
// The clock's moments carry the time zone whose wall clock the tasks' start
// texts name (the program's: local time).
//
// A run gets a copy of its task (TaskModel::Spec) and the task's run slot,
// both taken on the GUI thread as it starts, and returns its report; the
// scheduler applies the report to the model on the GUI thread once it has
// joined the run's thread (a report that endsSchedule ends the schedule as
// failed). The model must outlive the scheduler.
class TaskScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // What a run thread does: RunTask, unless a test says otherwise.
    using Runner = std::function<TaskRunReport(const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env)>;

    static QDateTime CurrentMoment();
    static TaskRunReport RunTaskNow(const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env);

    // env.showMessage, when set, is called on the GUI thread: run threads hand
    // their messages over through queued calls without waiting. Each run gets
    // env with a stop token of its own.
    TaskScheduler(TaskModel &model, TaskRunEnvironment env, Clock clock = CurrentMoment, Runner runner = RunTaskNow,
                  QObject *parent = nullptr);
    // Stops the runs under way (StopRuns): none outlives the scheduler.
    ~TaskScheduler() override;

    // The present moment as the scheduler's clock tells it.
    QDateTime Now() const { return clock_(); }

    // One tick of the timer of the confirmed task at `index`.
    void ScheduleTick(int index);
    // A run of the task now, on a new thread. A task with a task file runs
    // under its file's name in the run log.
    void StartTaskRun(int index);
    // The tasks' run slots: a start while the task's previous run holds its
    // slot runs nothing.
    TaskRunSlots &RunSlots() { return runSlots_; }
    // Program close: no run starts any more, and the runs still under way tell
    // nobody how they ended (the run log keeps it).
    void StopAllTaskTimers();
    // Runs started here that have not ended yet; any thread.
    int RunsUnderWay() const;
    // Returns once every run under way has ended.
    void WaitForRuns();
    // Asks every run under way to end at once, then waits for them.
    void StopRuns();

signals:
    // A looping task's next start moved on as a run started.
    void NextStartMoved(int taskIndex);

private:
    // A run thread; it says when it has ended, so that the GUI thread joins it
    // and applies its report.
    struct Run {
        explicit Run(int task) : index(task) {}
        const int index;
        // Written by the run thread before `ended`; read after the join.
        std::optional<TaskRunReport> report;
        std::atomic<bool> ended = false;
        std::jthread thread;
    };
    // Where a task's schedule stands between ticks.
    struct Schedule {
        WallClockStart next;
        // The last second (since the epoch) whose start moments are done with.
        qint64 checkedThrough = 0;
    };

    void taskConfirmed(int index);
    void joinEndedRuns();
    void applyReport(int index, const TaskRunReport &report);

    TaskModel &model_;
    TaskRunEnvironment env_;
    Clock clock_;
    Runner runner_;
    TaskRunSlots runSlots_;
    std::array<Schedule, TaskModel::Capacity> schedules_;
    // GUI thread only; a run's entry stays until its thread is joined.
    std::list<Run> runs_;
    std::atomic<int> runsUnderWay_ = 0;
    bool closing_ = false;
};
