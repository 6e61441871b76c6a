/*
 * Keeps tasks, dialogues, timers and run states in parallel tables that share one index. Slots
 * below confirmedCount_ hold confirmed tasks, and the slot at the count holds the dialogue still
 * being defined. NewDialogue fills that slot, and ConfirmTask adds the task and a running timer
 * before raising the count, which never goes down again. Ending a schedule stops its timer but
 * leaves the task readable, and a lock guards the slots that mark runs under way.
 */
#include "tasks/TaskModel.h"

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
    // A dialogue left unconfirmed is destroyed here, so pointers to it from an earlier call are no
    // longer valid.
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
    // Tested first because DialogueReady is also false for a full table, which would then be
    // reported as a missing dialogue.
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
    // Counted last: a run thread that sees the new count finds the task complete.
    confirmedCount_ = index + 1;
    // Sent after the count has risen: a directly connected slot may call Task(index), which would
    // throw before that.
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

bool TaskModel::TaskTimerActive(int index) const
{
    CheckConfirmed(index);
    return TaskTimers[index]->isActive();
}

// The three ways to end a schedule all stop the timer; each sets a flag of its own, so the reason
// can still be told afterwards.
void TaskModel::StopTaskTimer(int index)
{
    CheckConfirmed(index);
    TaskTimers[index]->stop();
    canceled_[index] = true;
}

bool TaskModel::TaskCanceled(int index) const
{
    CheckConfirmed(index);
    return canceled_[index];
}

void TaskModel::EndScheduleAfterRun(int index)
{
    CheckConfirmed(index);
    TaskTimers[index]->stop();
    endedAfterRun_[index] = true;
}

bool TaskModel::ScheduleEndedAfterRun(int index) const
{
    CheckConfirmed(index);
    return endedAfterRun_[index];
}

void TaskModel::EndScheduleStartPassed(int index)
{
    CheckConfirmed(index);
    TaskTimers[index]->stop();
    startPassed_[index] = true;
}

bool TaskModel::StartPassedAtConfirm(int index) const
{
    CheckConfirmed(index);
    return startPassed_[index];
}

void TaskModel::SetNextStart(int index, const QByteArray &date, const QByteArray &time)
{
    CheckConfirmed(index);
    TaskTable[index]->StartDate = date;
    TaskTable[index]->StartTime = time;
}

// For run threads: a QTimer may be stopped only from its own thread, so the stop is queued to the
// model's. The timer can still be active when this returns.
void TaskModel::RequestStopTaskTimer(int index)
{
    CheckConfirmed(index);
    QMetaObject::invokeMethod(this, [this, index] { StopTaskTimer(index); }, Qt::QueuedConnection);
}

TelnetPara *TaskModel::StartTelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    // A filled slot means the task's previous run has not ended; the caller gets null and that run
    // keeps its state.
    if (TelnetParaTable[index])
        return nullptr;
    TelnetParaTable[index] = std::make_unique<TelnetPara>();
    return TelnetParaTable[index].get();
}

TelnetPara *TaskModel::TelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    // The lock covers only the look at the slot; the pointer is good until EndTelnetRun destroys
    // the state.
    return TelnetParaTable[index].get();
}

void TaskModel::EndTelnetRun(int index)
{
    CheckConfirmed(index);
    const std::lock_guard lock(runSlotsLock_);
    TelnetParaTable[index].reset();
}

// Each true must be paired with EndSshRun, or later SSH runs of this task are refused.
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

void TaskModel::CheckConfirmed(int index) const
{
    // With three confirmed tasks, 0 to 2 pass; 3, the dialogue still being defined, throws.
    if (index < 0 || index >= confirmedCount_)
        throw std::out_of_range("no confirmed task at index " + std::to_string(index));
}
