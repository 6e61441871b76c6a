#include "tasks/TaskScheduler.h"

#include "tasks/DateTimeText.h"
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

// The loop interval in whole seconds; nothing unless the texts are whole
// numbers giving a positive interval.
std::optional<qint64> IntervalSeconds(const ATTask &task)
{
    bool hoursOk = false;
    bool minutesOk = false;
    const qint64 hours = task.LoopHours.toLongLong(&hoursOk);
    const qint64 minutes = task.LoopMinutes.toLongLong(&minutesOk);
    if (!hoursOk || !minutesOk || hours < 0 || minutes < 0 || hours * 3600 + minutes * 60 <= 0)
        return std::nullopt;
    return hours * 3600 + minutes * 60;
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
    // The second of Confirm is still to be dealt with: a tick within it would have started the run.
    checkedThrough_[index] = clock_().toSecsSinceEpoch() - 1;
    const ATTask &task = model_.Task(index);
    const std::optional<QDateTime> start = ParseDateTimeText(task.StartDate, task.StartTime);
    // No tick could ever start it: say so in the task's state instead of ticking for ever.
    if (start && start->toSecsSinceEpoch() <= checkedThrough_[index])
        model_.EndScheduleStartPassed(index);
}

void TaskScheduler::ScheduleTick(int index)
{
    if (!model_.TaskTimerActive(index))
        return;
    const QDateTime now = clock_();
    const qint64 previous = checkedThrough_[index];
    checkedThrough_[index] = now.toSecsSinceEpoch();
    const ATTask &task = model_.Task(index);
    const std::optional<QDateTime> start = ParseDateTimeText(task.StartDate, task.StartTime);
    if (!start || start->toSecsSinceEpoch() <= previous || start->toSecsSinceEpoch() > now.toSecsSinceEpoch())
        return;
    StartTaskRun(index);
    if (task.LoopEnabled)
        scheduleNextStart(index, now);
    else
        model_.EndScheduleAfterRun(index);
}

void TaskScheduler::scheduleNextStart(int index, const QDateTime &now)
{
    const std::optional<qint64> interval = IntervalSeconds(model_.Task(index));
    // An interval that is no positive number of seconds could only repeat the start just made.
    if (!interval) {
        model_.EndScheduleAfterRun(index);
        return;
    }
    const QDateTime next = now.addSecs(*interval);
    model_.SetNextStart(index, DateText(next.date()), TimeText(next.time()));
}

void TaskScheduler::StartTaskRun(int index)
{
    std::shared_ptr<std::atomic<int>> runs = runsUnderWay_;
    ++*runs;
    try {
        std::thread([&model = model_, index, env = env_, runner = runner_, runs] {
            try {
                runner(model, index, env);
            } catch (const std::exception &error) {
                qWarning().noquote() << "The run of task" << index + 1 << "ended with an error:" << error.what();
            }
            --*runs;
        }).detach();
    } catch (...) {
        --*runs;
        throw;
    }
}

void TaskScheduler::StopAllTaskTimers()
{
    for (int index = 0; index < model_.TaskCount(); ++index)
        model_.StopTaskTimer(index);
}

int TaskScheduler::RunsUnderWay() const
{
    return *runsUnderWay_;
}
