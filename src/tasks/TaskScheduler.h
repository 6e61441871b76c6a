#pragma once

#include "tasks/StartMoments.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRunEnvironment.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// Starts the runs of the confirmed tasks when their start moments come, on the
// GUI thread, each run on a thread of its own that nobody waits for.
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
class TaskScheduler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // What a run thread does: RunTask, unless a test says otherwise.
    using Runner = std::function<void(TaskModel &model, int index, const TaskRunEnvironment &env)>;

    static QDateTime CurrentMoment();
    static void RunTaskNow(TaskModel &model, int index, const TaskRunEnvironment &env);

    // env.showMessage, when set, is called on the GUI thread: run threads hand
    // their messages over through queued calls without waiting.
    TaskScheduler(TaskModel &model, TaskRunEnvironment env, Clock clock = CurrentMoment, Runner runner = RunTaskNow,
                  QObject *parent = nullptr);

    // One tick of the timer of the confirmed task at `index`.
    void ScheduleTick(int index);
    // A run of the task now, on a new thread.
    void StartTaskRun(int index);
    // Program close: no run starts any more; runs under way go on.
    void StopAllTaskTimers();
    // Runs started here that have not ended yet; any thread.
    int RunsUnderWay() const;

private:
    // Where a task's schedule stands between ticks.
    struct Schedule {
        WallClockStart next;
        // The last second (since the epoch) whose start moments are done with.
        qint64 checkedThrough = 0;
    };

    void taskConfirmed(int index);

    TaskModel &model_;
    TaskRunEnvironment env_;
    Clock clock_;
    Runner runner_;
    std::array<Schedule, TaskModel::Capacity> schedules_;
    // Shared with the run threads, which may end after the scheduler.
    std::shared_ptr<std::atomic<int>> runsUnderWay_ = std::make_shared<std::atomic<int>>(0);
};
