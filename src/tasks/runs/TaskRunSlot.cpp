/*
 * Keeps the set of task numbers that are claimed: a claim inserts its number under the mutex, and
 * the slot it returns erases that number when it is destroyed or overwritten.
 */
#include "tasks/runs/TaskRunSlot.h"

#include <utility>

TaskRunSlot::TaskRunSlot(TaskRunSlot &&other) noexcept
    : slots_(std::exchange(other.slots_, nullptr)), taskNumber_(other.taskNumber_)
{
}

TaskRunSlot &TaskRunSlot::operator=(TaskRunSlot &&other) noexcept
{
    if (this != &other) {
        // The slot held so far goes back first, or its number would stay claimed.
        release();
        slots_ = std::exchange(other.slots_, nullptr);
        taskNumber_ = other.taskNumber_;
    }
    return *this;
}

TaskRunSlot::~TaskRunSlot()
{
    release();
}

void TaskRunSlot::release()
{
    if (slots_)
        std::exchange(slots_, nullptr)->Release(taskNumber_);
}

TaskRunSlot TaskRunSlots::Claim(int taskNumber)
{
    const std::lock_guard lock(lock_);
    // With 3 already in the set, insert yields false and the new slot gets no owner, so its
    // destructor erases nothing.
    const bool claimed = held_.insert(taskNumber).second;
    return TaskRunSlot(claimed ? this : nullptr, taskNumber);
}

bool TaskRunSlots::Held(int taskNumber) const
{
    const std::lock_guard lock(lock_);
    return held_.contains(taskNumber);
}

void TaskRunSlots::Release(int taskNumber)
{
    const std::lock_guard lock(lock_);
    held_.erase(taskNumber);
}
