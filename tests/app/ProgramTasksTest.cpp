// Closing the program while task runs are under way: the question, and what
// each answer does to the runs.
#include "app/ProgramTasks.h"
#include "UiCapture.h"

#include "tasks/DateTimeText.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

// Stands in for RunTask: a run stays under way until it is let go or asked to stop.
class HeldRuns {
public:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        ++started_;
        if (!released_.wait(lock, stop, [this] { return free_; }))
            ++stopped_;
        ++ended_;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
    }
    int started() const
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    int stopped() const
    {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }
    int ended() const
    {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any released_;
    bool free_ = false;
    int started_ = 0;
    int stopped_ = 0;
    int ended_ = 0;
};

class ProgramTasksCloseTest : public ::testing::Test {
protected:
    ~ProgramTasksCloseTest() override { held.release(); }

    // Confirms a one-shot task a day ahead; `runs` runs of it start now.
    int confirm(int runs)
    {
        ATCommand *dialogue = tasks.Model.NewDialogue();
        EXPECT_TRUE(dialogue->AppendSendString("show running-config"));
        ATTask task;
        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        task.StartDate = DateText(start.date());
        task.StartTime = TimeText(start.time());
        EXPECT_EQ(tasks.Model.ConfirmTask(task), ConfirmOutcome::Confirmed);
        const int index = tasks.Model.TaskCount() - 1;
        for (int run = 0; run < runs; ++run)
            tasks.Scheduler.StartTaskRun(index);
        return index;
    }

    bool allStarted(int runs) const
    {
        return QTest::qWaitFor([&] { return held.started() == runs; }, 10'000);
    }

    QTemporaryDir folder;
    HeldRuns held;
    QuestionAnswers questions;
    ProgramTasks tasks{folder.path(),
                       [this](TaskModel &, int, const TaskRunEnvironment &env) { held.run(env.stop); }};
};

TEST_F(ProgramTasksCloseTest, WithoutRunsUnderWayItClosesWithoutAsking)
{
    const int index = confirm(0);

    tasks.Close();

    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(tasks.Model.State(index), TaskState::Canceled) << "no run starts while the program closes";
}

TEST_F(ProgramTasksCloseTest, StopEndsEveryRunAtOnce)
{
    confirm(1);
    confirm(1);
    ASSERT_TRUE(allStarted(2));
    questions.answers.push_back([](const QStringList &offered) { return static_cast<int>(offered.indexOf("&Stop")); });

    tasks.Close();

    EXPECT_EQ(questions.asked, QStringList{RunsUnderWayQuestion(2)});
    EXPECT_TRUE(questions.asked.value(0).startsWith("2 automatic task runs are still under way."));
    EXPECT_EQ(held.stopped(), 2);
    EXPECT_EQ(held.ended(), 2);
    EXPECT_EQ(tasks.Scheduler.RunsUnderWay(), 0);
}

TEST_F(ProgramTasksCloseTest, WaitLetsTheRunEndByItself)
{
    const int index = confirm(1);
    ASSERT_TRUE(allStarted(1));
    std::jthread device;
    questions.answers.push_back([&](const QStringList &offered) {
        // The device finishes its answer while the program waits.
        device = std::jthread([this] { held.release(); });
        return static_cast<int>(offered.indexOf("&Wait"));
    });

    tasks.Close();

    EXPECT_EQ(questions.asked, QStringList{RunsUnderWayQuestion(1)});
    EXPECT_TRUE(questions.asked.value(0).startsWith("1 automatic task run is still under way."));
    EXPECT_EQ(held.ended(), 1);
    EXPECT_EQ(held.stopped(), 0);
    EXPECT_EQ(tasks.Model.State(index), TaskState::Canceled);
}

}  // namespace
