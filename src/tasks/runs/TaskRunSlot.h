#pragma once

#include <mutex>
#include <set>

class TaskRunSlots;

// The right of one run of a task to go on, Telnet or SSH alike: claimed before
// the run starts, given back by the destructor however the run ends. Movable
// only, so exactly one owner gives it back.
class TaskRunSlot {
public:
    TaskRunSlot(TaskRunSlot &&other) noexcept;
    TaskRunSlot &operator=(TaskRunSlot &&other) noexcept;
    TaskRunSlot(const TaskRunSlot &) = delete;
    TaskRunSlot &operator=(const TaskRunSlot &) = delete;
    ~TaskRunSlot();

    // False when another run of the task held the slot at the claim: this run
    // must not start.
    bool held() const { return slots_ != nullptr; }

private:
    friend class TaskRunSlots;
    TaskRunSlot(TaskRunSlots *owner, int taskNumber) : slots_(owner), taskNumber_(taskNumber) {}
    void release();

    TaskRunSlots *slots_ = nullptr;
    int taskNumber_ = 0;
};

// At most one run per task at a time, for any thread. The slots must outlive
// every slot claimed from them.
class TaskRunSlots {
public:
    // The task's slot, held unless a run of the task holds it already.
    TaskRunSlot Claim(int taskNumber);
    bool Held(int taskNumber) const;

private:
    friend class TaskRunSlot;
    void Release(int taskNumber);

    mutable std::mutex lock_;
    std::set<int> held_;
};
