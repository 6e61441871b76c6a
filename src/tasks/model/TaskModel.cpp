#include "tasks/model/TaskModel.h"

#include "tasks/model/DateTimeText.h"

#include <QTimer>

#include <stdexcept>
#include <string>

QString StartPassedText()
{
    return QStringLiteral("The start time of this task had already passed, so it will never run: "
                          "define it again with a later start time.");
}

QString TaskTableFullText()
{
    return QStringLiteral("No more automatic tasks can be defined: "
                          "%1 tasks have been confirmed since the program started.")
        .arg(TaskModel::Capacity);
}

TaskModel::TaskModel(QObject *parent) : QObject(parent) {}

TaskModel::~TaskModel() = default;

ATCommand *TaskModel::NewDialogue()
{
    if (confirmedCount_ == Capacity)
        return nullptr;
    CommandTable[confirmedCount_] = std::make_unique<ATCommand>();
    return CommandTable[confirmedCount_].get();
}

void TaskModel::DropDialogue()
{
    if (confirmedCount_ < Capacity)
        CommandTable[confirmedCount_].reset();
}

ATCommand *TaskModel::DialogueBeingDefined()
{
    return confirmedCount_ < Capacity ? CommandTable[confirmedCount_].get() : nullptr;
}

bool TaskModel::DialogueReady() const
{
    return confirmedCount_ < Capacity && CommandTable[confirmedCount_] && CommandTable[confirmedCount_]->SendCount > 0;
}

ConfirmOutcome TaskModel::ConfirmTask(const ATTask &task)
{
    if (confirmedCount_ == Capacity)
        return ConfirmOutcome::TableFull;
    if (!DialogueReady())
        return ConfirmOutcome::NoDialogue;
    const int index = confirmedCount_;
    TaskTable[index] = std::make_unique<ATTask>(task);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(ScheduleIntervalMs);
    connect(timer.get(), &QTimer::timeout, this, [this, index] { emit ScheduleTimerFired(index); });
    timer->start();
    TaskTimers[index] = std::move(timer);
    schedule_[index] = task.LoopEnabled ? TaskState::Waiting : TaskState::NotStarted;
    // Counted last: a run thread that sees the new count finds the task complete.
    confirmedCount_ = index + 1;
    emit TaskConfirmed(index);
    return ConfirmOutcome::Confirmed;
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

TaskState TaskModel::State(int index) const
{
    CheckConfirmed(index);
    return runThreads_[index] > 0 || RunSlotHeld(index) ? TaskState::Running : schedule_[index];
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
}

void TaskModel::SetNextStart(int index, const QDateTime &moment)
{
    CheckConfirmed(index);
    TaskTable[index]->StartDate = DateText(moment.date());
    TaskTable[index]->StartTime = TimeText(moment.time());
}

void TaskModel::RunThreadStarted(int index)
{
    CheckConfirmed(index);
    ++runThreads_[index];
}

void TaskModel::RunThreadEnded(int index)
{
    CheckConfirmed(index);
    --runThreads_[index];
}

void TaskModel::RequestStopTaskTimer(int index)
{
    CheckConfirmed(index);
    QMetaObject::invokeMethod(
        this, [this, index] { EndSchedule(index, ScheduleEnd::RunFailed); }, Qt::QueuedConnection);
}

TelnetPara *TaskModel::StartTelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    if (TelnetParaTable[index])
        return nullptr;
    TelnetParaTable[index] = std::make_unique<TelnetPara>();
    return TelnetParaTable[index].get();
}

TelnetPara *TaskModel::TelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    return TelnetParaTable[index].get();
}

void TaskModel::EndTelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    TelnetParaTable[index].reset();
}

bool TaskModel::BeginSshRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    if (sshRunActive_[index])
        return false;
    sshRunActive_[index] = true;
    return true;
}

void TaskModel::EndSshRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    sshRunActive_[index] = false;
}

bool TaskModel::RunSlotHeld(int index) const
{
    const std::lock_guard lock(runSlotsLock_);
    return TelnetParaTable[index] || sshRunActive_[index];
}

void TaskModel::CheckConfirmed(int index) const
{
    if (index < 0 || index >= confirmedCount_)
        throw std::out_of_range("no confirmed task at index " + std::to_string(index));
}
