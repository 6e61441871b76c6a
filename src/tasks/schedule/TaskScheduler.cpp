/*
 * Turns timer ticks into run threads and brings their reports back to the model. Confirming a task
 * fills its entry in schedules_, and each tick of an active timer compares that entry with the
 * clock and may start a run. The run thread writes its result into its own entry in runs_, marks
 * it ended and queues joinEndedRuns, which joins the thread, applies the report and drops the
 * entry. Closing goes the same way, but waits for the threads instead of for the queued call.
 */
#include "tasks/schedule/TaskScheduler.h"

#include "tasks/runs/TaskRun.h"

#include <QDebug>

#include <exception>
#include <optional>
#include <utility>

QDateTime TaskScheduler::CurrentMoment()
{
    return QDateTime::currentDateTime();
}

TaskRunReport TaskScheduler::RunTaskNow(const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env)
{
    return RunTask(spec, std::move(slot), env);
}

TaskScheduler::TaskScheduler(TaskModel &model, TaskRunEnvironment env, Clock clock, Runner runner, QObject *parent)
    : QObject(parent), model_(model), env_(std::move(env)), clock_(std::move(clock)), runner_(std::move(runner))
{
    if (env_.showMessage) {
        // Posted to the scheduler, which joins every run before it goes, so a
        // message never reaches a destroyed object.
        env_.showMessage = [this, show = std::move(env_.showMessage)](const QString &message) {
            QMetaObject::invokeMethod(
                this,
                [this, show, message] {
                    if (!closing_)
                        show(message);
                },
                Qt::QueuedConnection);
        };
    }
    connect(&model_, &TaskModel::ScheduleTimerFired, this, &TaskScheduler::ScheduleTick);
    connect(&model_, &TaskModel::TaskConfirmed, this, &TaskScheduler::taskConfirmed);
}

TaskScheduler::~TaskScheduler()
{
    // The threads must be joined while the members they use, such as runsUnderWay_, still exist.
    StopRuns();
}

void TaskScheduler::taskConfirmed(int index)
{
    const QDateTime now = clock_();
    Schedule &schedule = schedules_[index];
    // The second of Confirm is still to be dealt with: a tick within it would have started the run.
    schedule.checkedThrough = now.toSecsSinceEpoch() - 1;
    schedule.next = FirstStart(model_.Task(index), now);
    // No tick could ever start it: say so in the task's state instead of ticking for ever.
    if (StartHasPassed(schedule.next.moment, now))
        model_.EndSchedule(index, ScheduleEnd::StartPassed);
    else
        model_.SetNextStart(index, schedule.next.moment);
}

void TaskScheduler::ScheduleTick(int index)
{
    if (!model_.TaskTimerActive(index))
        return;
    const QDateTime now = clock_();
    Schedule &schedule = schedules_[index];
    const qint64 previous = schedule.checkedThrough;
    schedule.checkedThrough = now.toSecsSinceEpoch();
    const qint64 start = schedule.next.moment.toSecsSinceEpoch();
    // With seconds through 99 done and the clock at 102, a start at 101 runs now; the next tick
    // begins after 102 and cannot start it again.
    if (start <= previous || start > schedule.checkedThrough)
        return;
    StartTaskRun(index);
    const ATTask &task = model_.Task(index);
    const std::optional<qint64> interval = LoopIntervalSeconds(task);
    // An interval under a minute could only repeat the start just made.
    if (!task.LoopEnabled || !interval) {
        model_.EndSchedule(index, ScheduleEnd::LastRunStarted);
        return;
    }
    schedule.next = NextLoopStart(schedule.next, *interval, now);
    model_.SetNextStart(index, schedule.next.moment);
    emit NextStartMoved(index);
}

void TaskScheduler::StartTaskRun(int index)
{
    TaskSpec spec = model_.Spec(index);
    // The claim's outcome is not looked at here: the runner gets the slot whether it is held or
    // not.
    TaskRunSlot slot = runSlots_.Claim(spec.taskNumber);
    // The thread keeps a reference to this entry, which a list leaves valid while other entries
    // come and go.
    Run &run = runs_.emplace_back(index);
    model_.RunThreadStarted(index);
    // Counted before the thread exists, so that a very short run cannot count itself down first.
    ++runsUnderWay_;
    try {
        run.thread = std::jthread([this, &run, spec = std::move(spec), slot = std::move(slot), env = env_,
                                   runner = runner_](std::stop_token stop) mutable {
            env.stop = std::move(stop);
            try {
                run.report = runner(spec, std::move(slot), env);
            } catch (const std::exception &error) {
                // The report stays empty after an exception, so nothing is applied and the
                // schedule is left as it is.
                qWarning().noquote() << "The run of task" << spec.taskNumber << "ended with an error:" << error.what();
            }
            --runsUnderWay_;
            // Set only after the report is written, since joinEndedRuns takes it as leave to join
            // and read.
            run.ended = true;
            QMetaObject::invokeMethod(this, &TaskScheduler::joinEndedRuns, Qt::QueuedConnection);
        });
    } catch (...) {
        // No thread was started, so the bookkeeping above is undone before the caller gets the
        // exception.
        --runsUnderWay_;
        model_.RunThreadEnded(index);
        runs_.pop_back();
        throw;
    }
}

void TaskScheduler::joinEndedRuns()
{
    for (auto run = runs_.begin(); run != runs_.end();) {
        if (!run->ended) {
            ++run;
            continue;
        }
        // WaitForRuns may have joined this thread already.
        if (run->thread.joinable())
            run->thread.join();
        if (run->report)
            applyReport(run->index, *run->report);
        model_.RunThreadEnded(run->index);
        run = runs_.erase(run);
    }
}

void TaskScheduler::applyReport(int index, const TaskRunReport &report)
{
    if (report.endsSchedule)
        model_.EndSchedule(index, ScheduleEnd::RunFailed);
}

void TaskScheduler::StopAllTaskTimers()
{
    closing_ = true;
    for (int index = 0; index < model_.TaskCount(); ++index)
        if (model_.Holds(index))
            model_.EndSchedule(index, ScheduleEnd::Canceled);
}

int TaskScheduler::RunsUnderWay() const
{
    return runsUnderWay_;
}

void TaskScheduler::WaitForRuns()
{
    for (Run &run : runs_)
        if (run.thread.joinable())
            run.thread.join();
    // Every thread has set its ended flag by now, so this applies all reports and empties the
    // list; calls still queued then find nothing to do.
    joinEndedRuns();
}

void TaskScheduler::StopRuns()
{
    // All runs are asked before any is waited for, so they wind down side by side.
    for (Run &run : runs_)
        run.thread.request_stop();
    WaitForRuns();
}
