#include "tasks/TaskScheduler.h"

#include "tasks/TaskRun.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace {

TaskRunEnvironment WithQueuedMessages(TaskRunEnvironment env)
{
    if (!env.showMessage)
        return env;
    // The application object outlives every window and the scheduler, so a
    // run that ends late still has somewhere to post to.
    QObject *guiThread = QCoreApplication::instance();
    env.showMessage = [show = std::move(env.showMessage), guiThread](const QString &message) {
        QMetaObject::invokeMethod(guiThread, [show, message] { show(message); }, Qt::QueuedConnection);
    };
    return env;
}

}  // namespace

QDateTime TaskScheduler::CurrentMoment()
{
    return QDateTime::currentDateTime();
}

void TaskScheduler::RunTaskNow(TaskModel &model, int index, const TaskRunEnvironment &env)
{
    RunTask(model, index, env);
}

TaskScheduler::TaskScheduler(TaskModel &model, TaskRunEnvironment env, Clock clock, Runner runner, QObject *parent)
    : QObject(parent),
      model_(model),
      env_(WithQueuedMessages(std::move(env))),
      clock_(std::move(clock)),
      runner_(std::move(runner))
{
    connect(&model_, &TaskModel::ScheduleTimerFired, this, &TaskScheduler::ScheduleTick);
    connect(&model_, &TaskModel::TaskConfirmed, this, &TaskScheduler::taskConfirmed);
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
}

void TaskScheduler::StartTaskRun(int index)
{
    std::shared_ptr<std::atomic<int>> runs = runsUnderWay_;
    model_.RunThreadStarted(index);
    ++*runs;
    try {
        std::thread([&model = model_, index, env = env_, runner = runner_, runs] {
            try {
                runner(model, index, env);
            } catch (const std::exception &error) {
                qWarning().noquote() << "The run of task" << index + 1 << "ended with an error:" << error.what();
            }
            --*runs;
            // After the run's own requests to the model, so its failure counts first.
            QMetaObject::invokeMethod(&model, [&model, index] { model.RunThreadEnded(index); }, Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        --*runs;
        model_.RunThreadEnded(index);
        throw;
    }
}

void TaskScheduler::StopAllTaskTimers()
{
    for (int index = 0; index < model_.TaskCount(); ++index)
        model_.EndSchedule(index, ScheduleEnd::Canceled);
}

int TaskScheduler::RunsUnderWay() const
{
    return *runsUnderWay_;
}
