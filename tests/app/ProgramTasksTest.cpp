// Closing the program while task runs are under way: the question, and what
// each answer does to the runs. Starting it again: the tasks of the folder
// Tasks are scheduled, and a looping task's file follows its next start.
#include "app/ProgramTasks.h"
#include "RunGate.h"
#include "UiCapture.h"

#include "tasks/files/TaskFile.h"
#include "tasks/files/TaskFolder.h"
#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/DateTimeText.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ProgramTasksCloseTest : public ::testing::Test {
protected:
    // With the gate closed, a run that starts stays under way until a test opens the gate or the
    // run is told to stop.
    ProgramTasksCloseTest() { gate.close(); }
    // This body runs before the members are destroyed, so a run still held at the gate is let go
    // before `tasks` is torn down.
    ~ProgramTasksCloseTest() override { gate.open(); }

    // Confirms a one-shot task a day ahead; `runs` runs of it start now.
    int confirm(int runs)
    {
        ATCommand dialogue;
        EXPECT_TRUE(dialogue.AppendSendString("show running-config"));
        ATTask task;
        // A day ahead, the schedule cannot start the task during the test, so the only runs are
        // those started below.
        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        task.StartDate = DateText(start.date());
        task.StartTime = TimeText(start.time());
        EXPECT_EQ(tasks.Model.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        // A confirmed task is appended, so its index is the last one.
        const int index = tasks.Model.TaskCount() - 1;
        for (int run = 0; run < runs; ++run)
            tasks.Scheduler.StartTaskRun(index);
        return index;
    }

    bool allStarted(int runs) const
    {
        // Waits up to ten seconds for the runs to reach the gate; closing earlier could meet runs
        // that have not begun.
        return QTest::qWaitFor([&] { return gate.started() == runs; }, 10'000);
    }

    // `gate` is declared before `tasks` and so outlives it, because the runner below uses the gate
    // through `this`.
    QTemporaryDir folder;
    RunGate gate;
    QuestionAnswers questions;
    ProgramTasks tasks{folder.path(),
                       [this](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &env) {
                           gate.run(env.stop);
                           return TaskRunReport{};
                       }};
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
    // The button is found by its caption, so the test does not depend on the order in which the
    // answers are offered.
    questions.answers.push_back([](const QStringList &offered) { return static_cast<int>(offered.indexOf("&Stop")); });

    tasks.Close();

    EXPECT_EQ(questions.asked, QStringList{RunsUnderWayQuestion(2)});
    EXPECT_TRUE(questions.asked.value(0).startsWith("2 automatic task runs are still under way."));
    EXPECT_EQ(gate.stopped(), 2);
    EXPECT_EQ(gate.finished(), 2);
    EXPECT_EQ(tasks.Scheduler.RunsUnderWay(), 0);
}

TEST_F(ProgramTasksCloseTest, WaitLetsTheRunEndByItself)
{
    const int index = confirm(1);
    ASSERT_TRUE(allStarted(1));
    // Declared outside the callback, the thread is joined when the test body ends, while the
    // fixture's gate still exists.
    std::jthread device;
    questions.answers.push_back([&](const QStringList &offered) {
        // The device finishes its answer while the program waits.
        device = std::jthread([this] { gate.open(); });
        return static_cast<int>(offered.indexOf("&Wait"));
    });

    tasks.Close();

    EXPECT_EQ(questions.asked, QStringList{RunsUnderWayQuestion(1)});
    EXPECT_TRUE(questions.asked.value(0).startsWith("1 automatic task run is still under way."));
    EXPECT_EQ(gate.finished(), 1);
    // No stop was seen, so the run ended because the gate opened and not because closing cut it
    // short.
    EXPECT_EQ(gate.stopped(), 0);
    EXPECT_EQ(tasks.Model.State(index), TaskState::Canceled);
}

TEST(ProgramTasksStartTest, TheFolderTasksAreScheduledAtStartAndALoopingTasksFileFollowsItsNextStart)
{
    QTemporaryDir folder;
    // The clock given to ProgramTasks reads this variable by reference, so assigning to it moves
    // the program's time.
    QDateTime now(QDate(2026, 12, 15), QTime(17, 0, 0));
    ATTask task;
    task.RunOnly = true;
    task.TargetIp = "10.0.0.1";
    task.StartDate = "2026-12-15";
    task.StartTime = "18:00:00";
    task.LoopEnabled = true;
    task.LoopHours = "6";
    task.LoopMinutes = "0";
    ATCommand dialogue;
    ASSERT_TRUE(dialogue.AppendExpectString(" ") && dialogue.AppendSendString("show running-config"));
    const QString path = TasksFolder(folder.path()) + QStringLiteral("/edge.task");
    // The file must exist before ProgramTasks is built, since the folder's tasks are loaded during
    // construction.
    ASSERT_EQ(SaveTaskFile(path, task, dialogue), std::nullopt);
    // Atomic because the runner may count on a different thread from the one that reads the
    // result.
    std::atomic<int> runs = 0;

    // A run goes to the run log under its file's name.
    ProgramTasks tasks{folder.path(), [&runs, &path](const TaskSpec &spec, TaskRunSlot, const TaskRunEnvironment &) {
                           EXPECT_EQ(spec.taskFile, path);
                           ++runs;
                           return TaskRunReport{};
                       },
                       [&now] { return now; }};

    ASSERT_EQ(tasks.Model.TaskCount(), 1);
    EXPECT_EQ(tasks.Model.TaskFile(0), path);
    EXPECT_TRUE(tasks.Unloaded.empty());
    // The clock now stands 300 ms past the start, so the tick finds the task due.
    now = QDateTime(QDate(2026, 12, 15), QTime(18, 0, 0, 300));
    tasks.Scheduler.ScheduleTick(0);
    // The count is read only after the run has ended; without the wait the check could come too
    // early.
    tasks.Scheduler.WaitForRuns();
    EXPECT_EQ(runs, 1);

    const TaskFileResult read = ReadTaskFile(path);
    ASSERT_TRUE(read.task) << read.problem.toStdString();
    // 18:00 plus 6 hours and 0 minutes is midnight, so the date has to move on to the 16th as
    // well.
    EXPECT_EQ(read.task->task.StartDate + ' ' + read.task->task.StartTime, "2026-12-16 00:00:00");
    tasks.Close();
}

}  // namespace
