// The run slots: one run per task at a time, whatever its method, for any
// thread, given back by the slot's destructor.
#include "tasks/runs/TaskRunSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(TaskRunSlotsTest, ATaskHasOneRunAtATimeAndOtherTasksAreNotHeldUp)
{
    TaskRunSlots runSlots;
    std::optional<TaskRunSlot> first = runSlots.Claim(1);
    ASSERT_TRUE(first->held());
    // The slot from this claim is a temporary, gone at the end of the statement. Its destructor
    // must not free a task it never got, which the next check shows.
    EXPECT_FALSE(runSlots.Claim(1).held()) << "the first run is still under way";
    EXPECT_TRUE(runSlots.Held(1)) << "a refused claim leaves the first run's slot alone";
    const TaskRunSlot other = runSlots.Claim(2);
    EXPECT_TRUE(other.held()) << "another task runs regardless";

    first.reset();
    EXPECT_FALSE(runSlots.Held(1)) << "the destructor gave the slot back";
    EXPECT_TRUE(runSlots.Claim(1).held()) << "the next run after the first ended";
    // `other` lives until the end of the test, so task 2 is still taken.
    EXPECT_FALSE(runSlots.Claim(2).held());
}

TEST(TaskRunSlotsTest, AMovedSlotIsGivenBackOnceByItsLastOwner)
{
    TaskRunSlots runSlots;
    TaskRunSlot claimed = runSlots.Claim(7);
    {
        const TaskRunSlot taken = std::move(claimed);
        EXPECT_TRUE(taken.held());
        EXPECT_FALSE(claimed.held()) << "the moved-from slot holds nothing";
        EXPECT_TRUE(runSlots.Held(7));
    }
    EXPECT_FALSE(runSlots.Held(7));

    TaskRunSlot kept = runSlots.Claim(7);
    TaskRunSlot replaced = runSlots.Claim(8);
    // `replaced` holds task 8 at this point, so the assignment has to give that back as it takes
    // over task 7.
    replaced = std::move(kept);
    EXPECT_FALSE(runSlots.Held(8)) << "the slot assigned over is given back";
    EXPECT_TRUE(runSlots.Held(7));
}

TEST(TaskRunSlotsTest, ConcurrentStartsOfOneTaskLetExactlyOneRun)
{
    TaskRunSlots runSlots;
    std::atomic<int> begun = 0;
    // Keeps the winning slot beyond its thread. Were it destroyed as the lambda returned, a later
    // starter could rightly claim the task and `begun` would reach 2.
    std::vector<TaskRunSlot> held;
    std::mutex heldLock;
    {
        // Leaving the block joins the eight threads, so `begun` is final when it is read.
        std::vector<std::jthread> starters;
        for (int i = 0; i < 8; ++i)
            starters.emplace_back([&] {
                TaskRunSlot slot = runSlots.Claim(1);
                if (!slot.held())
                    return;
                ++begun;
                const std::lock_guard lock(heldLock);
                held.push_back(std::move(slot));
            });
    }
    EXPECT_EQ(begun, 1);
}

}  // namespace
