// The model's guards for runs: one SSH run per task at a time, and the stop of
// a schedule that a run thread asks for.
#include "tasks/model/TaskModel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class TaskRunSlotsTest : public ::testing::Test {
protected:
    TaskRunSlotsTest()
    {
        for (const QByteArray target : {"10.0.0.1", "10.0.0.2"}) {
            ATCommand *dialogue = tasks.NewDialogue();
            EXPECT_TRUE(dialogue->AppendExpectString(" "));
            EXPECT_TRUE(dialogue->AppendSendString("show run"));
            ATTask task;
            task.UseTelnet = false;
            task.TargetIp = target;
            EXPECT_EQ(tasks.ConfirmTask(task), ConfirmOutcome::Confirmed);
        }
    }

    TaskModel tasks;
};

TEST_F(TaskRunSlotsTest, ATaskHasOneSshRunAtATimeAndOtherTasksAreNotHeldUp)
{
    EXPECT_TRUE(tasks.BeginSshRun(0));
    EXPECT_FALSE(tasks.BeginSshRun(0)) << "the first run is still under way";
    EXPECT_TRUE(tasks.BeginSshRun(1)) << "another task runs regardless";

    tasks.EndSshRun(0);
    EXPECT_TRUE(tasks.BeginSshRun(0)) << "the next run after the first ended";
    EXPECT_FALSE(tasks.BeginSshRun(1));
    EXPECT_THROW(tasks.BeginSshRun(2), std::out_of_range) << "no task confirmed there";
}

TEST_F(TaskRunSlotsTest, ConcurrentStartsOfOneTaskLetExactlyOneRun)
{
    std::atomic<int> begun = 0;
    {
        std::vector<std::jthread> starters;
        for (int i = 0; i < 8; ++i)
            starters.emplace_back([this, &begun] { begun += tasks.BeginSshRun(0) ? 1 : 0; });
    }
    EXPECT_EQ(begun, 1);
}

TEST_F(TaskRunSlotsTest, FailureReportedFromARunThreadEndsTheScheduleOnTheModelsThread)
{
    // The run thread ends before this thread handles any event: the request
    // must neither wait for the model's thread nor stop the timer on its own.
    std::thread([this] { tasks.RequestStopTaskTimer(1); }).join();
    EXPECT_TRUE(tasks.TaskTimerActive(1));

    EXPECT_TRUE(QTest::qWaitFor([this] { return !tasks.TaskTimerActive(1); }, 10'000));
    EXPECT_EQ(tasks.State(1), TaskState::Failed);
    EXPECT_TRUE(tasks.TaskTimerActive(0)) << "only the named task's schedule stops";
    EXPECT_THROW(tasks.RequestStopTaskTimer(2), std::out_of_range);
}

}  // namespace
