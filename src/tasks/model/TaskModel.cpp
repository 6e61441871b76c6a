/*
 * Keeps the tasks in parallel arrays, where one index picks a task, its dialogue, timer, schedule
 * state and run count. Confirming or replacing a task goes through Schedule, which fills the slot
 * and starts a timer; a tick only emits a signal, so starting the run is left to the listener. The
 * scheduler reports back through SetNextStart, EndSchedule and the RunThreadStarted and
 * RunThreadEnded pair, and State merges schedule and run count into one answer.
 */
#include "tasks/model/TaskModel.h"

#include "tasks/model/DateTimeText.h"
#include "tasks/model/StartMoments.h"

#include <QStringList>
#include <QTimer>

#include <optional>
#include <stdexcept>
#include <string>

QString StartPassedText()
{
    return QStringLiteral("The start time of this task had already passed, so it will never run: "
                          "define it again with a later start time.");
}

namespace {

QString Count(qint64 number, const QString &unit)
{
    return QStringLiteral("%1 %2%3").arg(number).arg(unit, number == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString FirstRunText(const ATTask &task)
{
    QString text = QStringLiteral("The task will first run at %1 %2")
                       .arg(QString::fromLatin1(task.StartDate), QString::fromLatin1(task.StartTime));
    if (const std::optional<qint64> interval = LoopIntervalSeconds(task); task.LoopEnabled && interval) {
        QStringList parts;
        // An interval of 5400 seconds gives 1 hour here and 30 minutes below, so the text reads
        // "every 1 hour 30 minutes". A part that comes to zero is left out.
        if (const qint64 hours = *interval / 3600)
            parts << Count(hours, QStringLiteral("hour"));
        if (const qint64 minutes = *interval % 3600 / 60)
            parts << Count(minutes, QStringLiteral("minute"));
        text += QStringLiteral(", then every ") + parts.join(QLatin1Char(' '));
    }
    return text + QLatin1Char('.');
}

QString TaskRunningText()
{
    return QStringLiteral("This task is running: it can be edited or deleted once its run has ended.");
}

QString TaskTableFullText()
{
    return QStringLiteral("No more automatic tasks can be defined: %1 tasks are defined. "
                          "Delete one in the Automatic Task Monitor to make room.")
        .arg(TaskModel::Capacity);
}

TaskModel::TaskModel(QObject *parent) : QObject(parent) {}

// Defined here, where QTimer is a complete type: the header only declares it, and the unique_ptr
// members need its destructor.
TaskModel::~TaskModel() = default;

bool TaskModel::Holds(int index) const
{
    return index >= 0 && index < confirmedCount_ && held_[index];
}

int TaskModel::HeldCount() const
{
    int count = 0;
    for (int index = 0; index < confirmedCount_; ++index)
        count += held_[index] ? 1 : 0;
    return count;
}

ConfirmOutcome TaskModel::ConfirmTask(const ATTask &task, const ATCommand &dialogue, int *confirmed)
{
    // A table that is not full guarantees that the scan below stops at an index under Capacity.
    if (HeldCount() == Capacity)
        return ConfirmOutcome::TableFull;
    if (dialogue.SendCount == 0)
        return ConfirmOutcome::NoDialogue;
    int index = 0;
    // With slots 0 to 2 used and 1 deleted, this stops at 1 and the count stays 3; with none
    // deleted it stops at 3 and the count becomes 4.
    while (index < confirmedCount_ && held_[index])
        ++index;
    Schedule(index, task, dialogue);
    // Cleared here and not in Schedule, which ReplaceTask shares and which must leave the file
    // alone.
    taskFiles_[index].clear();
    held_[index] = true;
    if (index == confirmedCount_)
        confirmedCount_ = index + 1;
    if (confirmed)
        *confirmed = index;
    emit TaskConfirmed(index);
    return ConfirmOutcome::Confirmed;
}

ConfirmOutcome TaskModel::ReplaceTask(int index, const ATTask &task, const ATCommand &dialogue)
{
    CheckConfirmed(index);
    if (State(index) == TaskState::Running)
        return ConfirmOutcome::Running;
    if (dialogue.SendCount == 0)
        return ConfirmOutcome::NoDialogue;
    Schedule(index, task, dialogue);
    emit TaskConfirmed(index);
    return ConfirmOutcome::Confirmed;
}

bool TaskModel::DeleteTask(int index)
{
    CheckConfirmed(index);
    if (State(index) == TaskState::Running)
        return false;
    // From here on CheckConfirmed refuses the index, so no accessor reaches the pointers reset
    // below. The count is not lowered, as higher slots may still be held.
    held_[index] = false;
    TaskTimers[index].reset();
    TaskTable[index].reset();
    CommandTable[index].reset();
    taskFiles_[index].clear();
    return true;
}

void TaskModel::Schedule(int index, const ATTask &task, const ATCommand &dialogue)
{
    TaskTable[index] = std::make_unique<ATTask>(task);
    CommandTable[index] = std::make_unique<ATCommand>(dialogue);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(ScheduleIntervalMs);
    connect(timer.get(), &QTimer::timeout, this, [this, index] { emit ScheduleTimerFired(index); });
    timer->start();
    // The assignment destroys the timer of a replaced task, and its connection with it, so one
    // slot never ticks twice.
    TaskTimers[index] = std::move(timer);
    // A replaced task starts over here, even when its former schedule had been canceled or had
    // failed.
    schedule_[index] = task.LoopEnabled ? TaskState::Waiting : TaskState::NotStarted;
}

const ATTask &TaskModel::Task(int index) const
{
    CheckConfirmed(index);
    return *TaskTable[index];
}

const ATCommand &TaskModel::Dialogue(int index) const
{
    CheckConfirmed(index);
    return *CommandTable[index];
}

TaskSpec TaskModel::Spec(int index) const
{
    CheckConfirmed(index);
    return TaskSpec{index + 1, *TaskTable[index], *CommandTable[index], taskFiles_[index]};
}

QString TaskModel::TaskFile(int index) const
{
    CheckConfirmed(index);
    return taskFiles_[index];
}

void TaskModel::SetTaskFile(int index, const QString &path)
{
    CheckConfirmed(index);
    taskFiles_[index] = path;
}

TaskState TaskModel::State(int index) const
{
    CheckConfirmed(index);
    // A live run outranks the schedule: a one-shot task whose start was made is stored as
    // Finished, but shows as Running until its run count is back at 0.
    return runThreads_[index] > 0 ? TaskState::Running : schedule_[index];
}

bool TaskModel::TaskTimerActive(int index) const
{
    CheckConfirmed(index);
    return TaskTimers[index]->isActive();
}

void TaskModel::EndSchedule(int index, ScheduleEnd why)
{
    CheckConfirmed(index);
    TaskState &schedule = schedule_[index];
    const bool canStart = schedule == TaskState::NotStarted || schedule == TaskState::Waiting;
    // A one-shot task is finished once its run has started, yet that run may still fail.
    const bool lastRunFailed = schedule == TaskState::Finished && why == ScheduleEnd::RunFailed;
    // Canceled, StartPassed and Failed pass neither test and are kept; Finished can only give way
    // to Failed.
    if (canStart || lastRunFailed) {
        switch (why) {
        case ScheduleEnd::StartPassed:
            schedule = TaskState::StartPassed;
            break;
        case ScheduleEnd::LastRunStarted:
            schedule = TaskState::Finished;
            break;
        case ScheduleEnd::Canceled:
            schedule = TaskState::Canceled;
            break;
        case ScheduleEnd::RunFailed:
            schedule = TaskState::Failed;
            break;
        }
    }
    TaskTimers[index]->stop();
    emit TaskStateChanged(index);
}

void TaskModel::SetNextStart(int index, const QDateTime &moment)
{
    CheckConfirmed(index);
    // Overwrites the texts in the stored task itself, so later Task and Spec calls return the new
    // start. The timer and the schedule state stay as they are.
    TaskTable[index]->StartDate = DateText(moment.date());
    TaskTable[index]->StartTime = TimeText(moment.time());
    emit TaskStateChanged(index);
}

void TaskModel::RunThreadStarted(int index)
{
    CheckConfirmed(index);
    // A count and not a flag, so overlapping runs of one task would keep it Running until the last
    // of them has ended.
    ++runThreads_[index];
    emit TaskStateChanged(index);
}

void TaskModel::RunThreadEnded(int index)
{
    CheckConfirmed(index);
    --runThreads_[index];
    emit TaskStateChanged(index);
}

void TaskModel::CheckConfirmed(int index) const
{
    if (!Holds(index))
        throw std::out_of_range("no confirmed task at index " + std::to_string(index));
}
