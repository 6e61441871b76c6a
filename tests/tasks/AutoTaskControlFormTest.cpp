// "Automatic Task Monitor", offscreen: its rows, statuses, the Cancel buttons
// and the run log's last line behind each status; the actions on the selected
// task (Run now, Edit, Delete, Save as Template) and the files not loaded.
#include "UiCapture.h"

#include "tasks/files/TaskFolder.h"
#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/TaskModel.h"
#include "tasks/schedule/TaskScheduler.h"
#include "tasks/runs/TaskRunLog.h"
#include "tasks/ui/AutoTaskControlForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <vector>

#include <sys/stat.h>

namespace {

// Grid columns count from 0. The texts end at the status column; the action column holds a button
// as a cell widget, so it is read through cancelButton() and not through row().
constexpr int BeginColumn = 4;
constexpr int StatusColumn = 9;
constexpr int ActionColumn = 10;
// The run log's lines from this moment on belong to the tasks shown.
const QDateTime ProgramStart(QDate(2026, 12, 15), QTime(14, 0, 0));

// Starts more than eight days after ProgramStart, so the schedule is still waiting in every test
// unless the test itself ends it. Tests that need other settings change the copy they get.
ATTask OneShot()
{
    ATTask task;
    task.RunOnly = true;
    task.TargetIp = "10.0.0.1";
    task.StartDate = "2026-12-24";
    task.StartTime = "06:30:00";
    return task;
}

// The same start as OneShot(), repeated at an interval the grid shows as "2h 15m".
ATTask Looping()
{
    ATTask task = OneShot();
    task.LoopEnabled = true;
    task.LoopHours = "2";
    task.LoopMinutes = "15";
    return task;
}

// Members are built in the order declared and destroyed in reverse. The form is constructed from
// the folder, the model, the scheduler and the list of unloaded files, so it must stay last: it
// then goes first, while all of these still exist.
class AutoTaskControlFormTest : public ::testing::Test {
protected:
    // Adds the task to the model with a minimal login dialogue and returns its index, taking the
    // newest task to be the last one. The checks are EXPECT and not ASSERT because ASSERT cannot
    // be used in a function that returns a value.
    int confirm(const ATTask &task)
    {
        ATCommand dialogue;
        EXPECT_TRUE(dialogue.AppendExpectString("login:") && dialogue.AppendSendString("admin"));
        EXPECT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        return tasks.TaskCount() - 1;
    }

    // Hiding first matters: show() on a window already visible does nothing, so a second open()
    // would not count as a new opening.
    void open()
    {
        form.hide();
        form.show();
    }

    // The ten texts of a row, number to status. The row must exist, because item() gives null for
    // a cell without an item and the result is used unchecked.
    QStringList row(int index) const
    {
        QStringList texts;
        for (int column = 0; column < StatusColumn + 1; ++column)
            texts << form.TaskGrid->item(index, column)->text();
        return texts;
    }

    QString status(int index) const { return form.TaskGrid->item(index, StatusColumn)->text(); }

    // Null when the cell holds no widget, which is how the tests recognise a task that can no
    // longer be canceled.
    QPushButton *cancelButton(int index) const
    {
        return qobject_cast<QPushButton *>(form.TaskGrid->cellWidget(index, ActionColumn));
    }

    // Whether the row's button covers its cell, as the grid shows the row now.
    bool buttonOnItsRow(int index) const
    {
        const QPushButton *cancel = cancelButton(index);
        // Both rectangles are in the viewport's coordinates, since cell widgets are children of
        // the viewport. A row scrolled out of sight still has a rectangle, with a position outside
        // the viewport, so this also works for hidden rows.
        return cancel && cancel->geometry() == form.TaskGrid->visualRect(form.TaskGrid->model()->index(index, ActionColumn));
    }

    // A task file in the folder Tasks for the task at `index`.
    QString giveFile(int index, const QString &name)
    {
        // Saves the task as it stands in the model, then ties the file to it. From then on the
        // tests write its log lines under TaskRunLogName(0, file) and not under "task N".
        const QString path = TasksFolder(folder.path()) + QLatin1Char('/') + name;
        EXPECT_EQ(SaveTaskFile(path, tasks.Task(index), tasks.Dialogue(index)), std::nullopt);
        tasks.SetTaskFile(index, path);
        return path;
    }

    // Holds the task files and the run log of one test, and is removed with the fixture.
    QTemporaryDir folder;
    MessageCapture captured;
    // A test pushes one answer before each click that leads to a question; the answer is the index
    // of the button offered.
    QuestionAnswers questions;
    TaskModel tasks;
    // Atomic because the scheduler may call the runner below on a thread other than the test's.
    std::atomic<int> runsStarted = 0;
    // The scheduler's clock, which the monitor shows.
    QDateTime now = ProgramStart;
    // The clock lambda reads the member at each call, so a test moves time by assigning to it. The
    // runner only counts and returns an empty report, so no test opens a connection.
    TaskScheduler scheduler{tasks, {}, [this] { return now; },
                            [this](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &) {
                                ++runsStarted;
                                return TaskRunReport{};
                            }};
    // Tests add to this after the form has been built and see the entry at the next opening, so
    // the form has to work on this very list and not on a copy.
    std::vector<UnloadedTaskFile> unloaded;
    TAutoTaskControlForm form{tasks, scheduler, unloaded, folder.path(), ProgramStart};
};

TEST_F(AutoTaskControlFormTest, RowsShowEachTasksSettings)
{
    // An opening without tasks comes first, so that the second one proves the rows are built at
    // each opening and not once at construction.
    open();
    EXPECT_EQ(form.TaskGrid->rowCount(), 0) << "no task: the header row only";

    // A task that stores its output shows its database name; the run-only task below leaves that
    // cell empty.
    ATTask storing = OneShot();
    storing.RunOnly = false;
    storing.DbFileName = "CoreSwitches.db";
    confirm(storing);
    ATTask alarming = Looping();
    alarming.UseTelnet = false;
    alarming.TargetIp = "192.168.7.20";
    alarming.SendAlarm = true;
    alarming.AlarmKeyword = "% Error";
    alarming.AdminEmail = "noc@example.org";
    // The sender has no column: the row expected below carries only the administrator's address.
    alarming.MailSender = "tessaly@example.org";
    confirm(alarming);
    open();

    ASSERT_EQ(form.TaskGrid->rowCount(), 2) << "each opening shows the tasks confirmed by then";
    EXPECT_EQ(row(0), (QStringList{"1", "10.0.0.1", "Telnet", "CoreSwitches.db", "2026-12-24 06:30:00", "", "No", "",
                                   "", "Not started"}));
    EXPECT_EQ(row(1), (QStringList{"2", "192.168.7.20", "SSH", "", "2026-12-24 06:30:00", "2h 15m", "Yes", "% Error",
                                   "noc@example.org", "Running"}));
}

// One task and the events applied to it before the monitor opens. The function gets the model and
// the index that confirm() returned.
struct StatusCase {
    const char *name;
    ATTask task;
    std::function<void(TaskModel &, int)> happened;
    QString status;
    bool cancelOffered;
};

// Status and Cancel are checked apart because they do not follow from each other: "Running" comes
// with a button while a looping schedule goes on and without one once the schedule has ended.
TEST_F(AutoTaskControlFormTest, StatusComesFromTheTasksStateAndCancelFromWhetherItCanStillStart)
{
    const std::vector<StatusCase> cases{
        {"one-shot waiting", OneShot(), [](TaskModel &, int) {}, "Not started", true},
        {"looping", Looping(), [](TaskModel &, int) {}, "Running", true},
        {"one-shot run under way",
         OneShot(),
         [](TaskModel &t, int i) {
             // A one-shot's schedule ends as its only run starts, so the task is running with
             // nothing left to cancel.
             t.EndSchedule(i, ScheduleEnd::LastRunStarted);
             t.RunThreadStarted(i);
         },
         "Running", false},
        {"looping run under way", Looping(), [](TaskModel &t, int i) { t.RunThreadStarted(i); }, "Running", true},
        {"looping canceled, its run still under way",
         Looping(),
         [](TaskModel &t, int i) {
             // The run under way outranks the cancellation: the status stays "Running" although
             // the schedule is over, and the button is gone.
             t.RunThreadStarted(i);
             t.EndSchedule(i, ScheduleEnd::Canceled);
         },
         "Running", false},
        {"one-shot has run", OneShot(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::LastRunStarted); },
         "Finished", false},
        {"one-shot run failed",
         OneShot(),
         [](TaskModel &t, int i) {
             // Two ends in a row: the start of the last run would show "Finished", and the failure
             // reported afterwards must replace it with "Failed".
             t.EndSchedule(i, ScheduleEnd::LastRunStarted);
             t.EndSchedule(i, ScheduleEnd::RunFailed);
         },
         "Failed", false},
        {"looping run failed", Looping(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::RunFailed); }, "Failed",
         false},
        {"one-shot canceled", OneShot(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::Canceled); }, "Canceled",
         false},
        {"looping, start passed at Confirm", Looping(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::StartPassed); },
         "Start passed", false},
    };
    // The model starts empty and each confirm() appends, so a case's position in the list is also
    // its task's index and its row. The checks below rely on that.
    for (const StatusCase &statusCase : cases)
        statusCase.happened(tasks, confirm(statusCase.task));
    open();

    for (int index = 0; index < static_cast<int>(cases.size()); ++index) {
        SCOPED_TRACE(cases[index].name);
        EXPECT_EQ(status(index), cases[index].status);
        EXPECT_EQ(cancelButton(index) != nullptr, cases[index].cancelOffered);
    }
}

// The answer to Cancel's question, and what it leaves.
struct CancelAnswer {
    const char *name;
    int answer;  // index of the answer offered
    bool canceled;
};

TEST_F(AutoTaskControlFormTest, CancelAsksFirstThenStopsTheTaskForGoodAndShowsNoNextStart)
{
    const int oneShot = confirm(OneShot());
    const int looping = confirm(Looping());
    open();
    // "No" has to come first: it leaves the task active, so the same button can be clicked again
    // for "yes".
    const CancelAnswer answers[] = {{"no", 0, false}, {"yes", 1, true}};
    for (const CancelAnswer &answer : answers) {
        SCOPED_TRACE(answer.name);
        // Emptied in each pass so that entry 0 below is this pass's question and not the previous
        // one's.
        questions.asked.clear();
        questions.offered.clear();
        questions.answers.push_back([&answer](const QStringList &) { return answer.answer; });

        // The button is looked up at each click and not kept in a variable, because the grid may
        // replace or remove it when it refreshes.
        QTest::mouseClick(cancelButton(looping), Qt::LeftButton);

        // An ASSERT, since the lines below read entry 0 and would run past the end of an empty
        // list.
        ASSERT_EQ(questions.asked.size(), 1);
        EXPECT_TRUE(questions.asked[0].startsWith("Cancel automatic task 2 (10.0.0.1)?"))
            << questions.asked[0].toStdString();
        EXPECT_EQ(questions.offered[0], (QStringList{"&No", "&Yes"})) << "closing the box keeps the task";
        EXPECT_EQ(tasks.TaskTimerActive(looping), !answer.canceled);
        EXPECT_EQ(status(looping), answer.canceled ? "Canceled" : "Running");
        EXPECT_EQ(row(looping)[BeginColumn], answer.canceled ? "" : "2026-12-24 06:30:00");
        EXPECT_EQ(cancelButton(looping) == nullptr, answer.canceled) << "the button goes with the schedule";
    }
    EXPECT_EQ(tasks.State(looping), TaskState::Canceled);
    EXPECT_TRUE(tasks.TaskTimerActive(oneShot));
    // One message after two passes: answering "no" reports nothing.
    EXPECT_EQ(captured.messages, QStringList{"Selected automatic task has been canceled!"});
    EXPECT_EQ(status(oneShot), "Not started");
    // The grid laid out anew places its buttons again: the canceled task's must not come back.
    const int viewportWidth = form.TaskGrid->viewport()->width();
    form.resize(form.width() + 100, form.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.TaskGrid->viewport()->width() > viewportWidth; }));
    QCoreApplication::processEvents();
    int buttonsInSight = 0;
    // Searches the viewport's children by object name and not through cellWidget(), which would
    // miss a button that had lost its cell but was still on screen. Of the two tasks only the
    // one-shot may still show one.
    for (const QPushButton *button : form.TaskGrid->viewport()->findChildren<QPushButton *>("Cancel"))
        buttonsInSight += button->isVisible() ? 1 : 0;
    EXPECT_EQ(buttonsInSight, 1);

    open();
    EXPECT_EQ(status(looping), "Canceled");
    EXPECT_EQ(row(looping)[BeginColumn], "");
    EXPECT_EQ(cancelButton(looping), nullptr) << "a canceled task gets no button at the next opening";
    EXPECT_NE(cancelButton(oneShot), nullptr);
}

// A task, what happened to it, and its "Begin Time" then.
struct BeginCase {
    const char *name;
    ATTask task;
    std::function<void(TaskModel &, int)> happened;
    QString begin;
};

// Which tasks keep a start in "Begin Time" once their schedule has ended.
TEST_F(AutoTaskControlFormTest, BeginTimeShowsAStartOnlyWhereOneCameOrStillComes)
{
    const std::vector<BeginCase> cases{
        {"one-shot waiting", OneShot(), [](TaskModel &, int) {}, "2026-12-24 06:30:00"},
        {"one-shot has run", OneShot(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::LastRunStarted); },
         "2026-12-24 06:30:00"},
        {"one-shot canceled", OneShot(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::Canceled); }, ""},
        {"looping canceled", Looping(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::Canceled); }, ""},
        {"looping failed", Looping(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::RunFailed); }, ""},
        {"looping, start passed", Looping(), [](TaskModel &t, int i) { t.EndSchedule(i, ScheduleEnd::StartPassed); },
         "2026-12-24 06:30:00"},
    };
    for (const BeginCase &beginCase : cases)
        beginCase.happened(tasks, confirm(beginCase.task));
    open();

    for (int index = 0; index < static_cast<int>(cases.size()); ++index)
        EXPECT_EQ(row(index)[BeginColumn], cases[index].begin) << cases[index].name;
}

TEST_F(AutoTaskControlFormTest, WhileShownTheRowsAndThePresentFollowTheClockEverySecond)
{
    const int index = confirm(OneShot());
    const QString file = giveFile(index, "core.task");
    open();
    // Selected before the clock moves, so that the lines under the grid and the selection itself
    // are also put through the refresh.
    form.SelectTask(index);
    EXPECT_EQ(form.NowLabel->text(), "Now: 2026-12-15 14:00:00");

    // A run from the command line: only the run log tells of it.
    now = QDateTime(QDate(2026, 12, 15), QTime(14, 0, 42));
    // Stamped 41 seconds after ProgramStart and one second before the new present, under the name
    // of the task's file. The model is left untouched, so the log is the only source of the news.
    ASSERT_EQ(AppendToTaskRunLog(folder.path(), "2026-12-15 14:00:41\t" + TaskRunLogName(0, file) +
                                                    "\tTelnet\t10.0.0.1\tbackup stored\t4096 bytes\n"),
              std::nullopt);

    EXPECT_TRUE(QTest::qWaitFor([this] { return form.NowLabel->text() == "Now: 2026-12-15 14:00:42"; }))
        << form.NowLabel->text().toStdString();
    // qWaitFor keeps processing events until the condition holds or its time runs out, which lets
    // the form's timer fire.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return form.TaskGrid->item(0, StatusColumn)->toolTip().contains("4096 bytes");
    })) << form.TaskGrid->item(0, StatusColumn)->toolTip().toStdString();
    EXPECT_TRUE(form.RunLogLines->toPlainText().endsWith("4096 bytes"));
    EXPECT_EQ(form.SelectedTask(), index) << "the selection stays";
}

TEST_F(AutoTaskControlFormTest, TheWindowOpensWithEveryColumnWholeAndItsColumnsShareTheWidthItGrowsTo)
{
    // The long address makes the mail column the one most likely to be cut.
    ATTask wide = Looping();
    wide.SendAlarm = true;
    wide.AdminEmail = "network-operations-centre-on-call@example.org";
    confirm(wide);
    open();
    // Widths are final only once the window is really shown and laid out, so measuring waits for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Reads the widths afresh at each call; the wait after the resize depends on this.
    const auto widths = [this] {
        std::vector<int> columns;
        for (int column = 0; column <= ActionColumn; ++column)
            columns.push_back(form.TaskGrid->columnWidth(column));
        return columns;
    };
    const auto total = [](const std::vector<int> &columns) {
        return std::accumulate(columns.begin(), columns.end(), 0);
    };
    const std::vector<int> opened = widths();
    // Lower bounds in pixels, one for each column from 0 to ActionColumn. A new column needs an
    // entry here, or the loop reads past the end.
    const int least[] = {64, 88, 79, 101, 100, 77, 82, 83, 65, 62, 64};
    for (int column = 0; column <= ActionColumn; ++column)
        EXPECT_GE(opened[column], least[column]) << column;
    EXPECT_GE(opened[8], form.TaskGrid->fontMetrics().horizontalAdvance(wide.AdminEmail)) << "the address shows whole";
    EXPECT_LE(total(opened), form.TaskGrid->viewport()->width()) << "no column is cut at the opening";
    EXPECT_LT(form.minimumWidth(), form.maximumWidth()) << "the window can grow";

    form.resize(form.width() + 400, form.height() + 200);

    // The columns must fill the viewport exactly, leaving neither a gap nor a horizontal overflow.
    // Layout may take several events, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return total(widths()) == form.TaskGrid->viewport()->width(); }));
    const std::vector<int> grown = widths();
    EXPECT_GE(total(grown), total(opened) + 400);
    // The total alone would also pass if one column took all the new width, so each column has to
    // grow.
    for (int column = 0; column <= ActionColumn; ++column)
        EXPECT_GT(grown[column], opened[column]) << column;
    // The 200 pixels added to the window's height must reach the grid, on top of a base of 260.
    EXPECT_GE(form.TaskGrid->height(), 260 + 200);
}

TEST_F(AutoTaskControlFormTest, ButtonsMoveWithTheirRowsWhenScrolled)
{
    // Enough rows that the last one is out of sight until the grid is scrolled.
    constexpr int Count = 30;
    for (int i = 0; i < Count; ++i)
        confirm(Looping());
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([this] { return buttonOnItsRow(0); }));

    form.TaskGrid->verticalScrollBar()->setValue(form.TaskGrid->verticalScrollBar()->maximum());
    // Checks both ends: the last row's button must arrive with its row, and the first row's must
    // follow its row out of the viewport and not stay behind over another row.
    EXPECT_TRUE(QTest::qWaitFor([this] { return buttonOnItsRow(Count - 1) && buttonOnItsRow(0); }));
    EXPECT_TRUE(cancelButton(Count - 1)->isVisible());
    const QRect viewport = form.TaskGrid->viewport()->rect();
    EXPECT_FALSE(viewport.intersects(cancelButton(0)->geometry())) << "the first row's button left with its row";
    EXPECT_TRUE(viewport.contains(cancelButton(Count - 1)->geometry()));

    questions.answers.push_back([](const QStringList &) { return 1; });
    // After scrolling, a button tied to its place on screen and not to its task would cancel the
    // wrong one; the neighbour checked below must still be active.
    QTest::mouseClick(cancelButton(Count - 1), Qt::LeftButton);
    EXPECT_FALSE(tasks.TaskTimerActive(Count - 1)) << "a scrolled button cancels its own task";
    EXPECT_TRUE(tasks.TaskTimerActive(Count - 2));
}

TEST_F(AutoTaskControlFormTest, StatusTooltipShowsTheTasksLastRunLine)
{
    // Eleven tasks, because "task 1" is also the beginning of "task 11": a search by prefix would
    // give the first task the "no route" line.
    for (int i = 0; i < 11; ++i)
        confirm(OneShot());
    ASSERT_EQ(AppendToTaskRunLog(folder.path(),
                                 "2026-12-15 14:00:00\ttask 1\tTelnet\t10.0.0.1\tfailed\tno answer\n"
                                 "2026-12-15 14:00:05\ttask 1\tTelnet\t10.0.0.1\trun only\t77 bytes received\n"
                                 "2026-12-15 14:00:09\ttask 1\tTelnet\t10.0.0.1\talarm mail\tsent\n"
                                 "2026-12-15 14:01:00\ttask 11\tTelnet\t10.0.0.1\tfailed\tno route\n"),
              std::nullopt);
    open();

    // Task 1 has three lines, and the middle one is expected: the alarm mail line at 14:00:09 is
    // newer but does not report a run, so 14:00:05 counts as its last run.
    const QString first = form.TaskGrid->item(0, StatusColumn)->toolTip();
    EXPECT_TRUE(first.contains("2026-12-15 14:00:05")) << first.toStdString();
    EXPECT_TRUE(first.contains("77 bytes received")) << first.toStdString();
    EXPECT_TRUE(form.TaskGrid->item(10, StatusColumn)->toolTip().contains("no route"));
    EXPECT_EQ(form.TaskGrid->item(1, StatusColumn)->toolTip(), "No run of this task is in the run log.");
}

TEST_F(AutoTaskControlFormTest, StatusTooltipLeavesOutRunsOfEarlierProgramRuns)
{
    confirm(OneShot());
    // One second before ProgramStart. Task numbers are only good within one program run, so this
    // "task 1" is a different task from the one shown.
    ASSERT_EQ(AppendToTaskRunLog(folder.path(), "2026-12-15 13:59:59\ttask 1\tTelnet\t10.0.0.9\tfailed\tno answer\n"),
              std::nullopt);
    open();

    EXPECT_EQ(form.TaskGrid->item(0, StatusColumn)->toolTip(), "No run of this task is in the run log.");
}

TEST_F(AutoTaskControlFormTest, RunNowStartsARunBesideTheScheduleButNotASecondOne)
{
    const int index = confirm(Looping());
    open();
    form.SelectTask(index);

    form.RunNowBtn->click();
    // The wait processes events, so the end of the run can reach the scheduler and the model
    // before the counts are checked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return scheduler.RunsUnderWay() == 0; }));
    EXPECT_EQ(runsStarted, 1);
    EXPECT_TRUE(tasks.TaskTimerActive(index)) << "the schedule goes on";

    // Marks a run as under way in the model directly, because the fixture's runner returns at once
    // and would leave no time for a second click.
    tasks.RunThreadStarted(index);
    form.RunNowBtn->click();
    EXPECT_EQ(captured.messages, QStringList{"This task is running already: its run goes on."});
    tasks.RunThreadEnded(index);
    // Waits for any run the second click might have started, so that the count below would include
    // it.
    scheduler.WaitForRuns();
    EXPECT_EQ(runsStarted, 1);
}

TEST_F(AutoTaskControlFormTest, EditAndDeleteWaitUntilTheTasksRunHasEnded)
{
    const int index = confirm(Looping());
    const QString file = giveFile(index, "looping.task");
    // Records each emission of the signal, with its arguments, from here on.
    QSignalSpy edits(&form, &TAutoTaskControlForm::EditRequested);
    open();
    form.SelectTask(index);
    tasks.RunThreadStarted(index);

    form.EditBtn->click();
    form.DeleteBtn->click();

    // One refusal for each of the two buttons. Delete is refused before its question is asked, so
    // no answer is queued and none must be needed.
    EXPECT_EQ(captured.messages, QStringList(2, TaskRunningText()));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(edits.size(), 0);
    EXPECT_TRUE(tasks.Holds(index));
    EXPECT_TRUE(QFile::exists(file));

    tasks.RunThreadEnded(index);
    form.EditBtn->click();
    ASSERT_EQ(edits.size(), 1);
    // The first argument of the first emission: the index of the task to edit.
    EXPECT_EQ(edits.at(0).at(0).toInt(), index);
}

TEST_F(AutoTaskControlFormTest, DeleteAsksFirstThenRemovesTheTaskAndItsFile)
{
    confirm(OneShot());
    // The middle one of three, so that removing it shows whether the task after it keeps its
    // number.
    const int doomed = confirm(Looping());
    confirm(OneShot());
    const QString file = giveFile(doomed, "doomed.task");
    open();
    form.SelectTask(doomed);

    // Index 0 is the button that keeps the task; the same choice is what closing the box gives.
    questions.answers.push_back([](const QStringList &) { return 0; });
    form.DeleteBtn->click();
    ASSERT_EQ(questions.asked.size(), 1);
    // The question names the file, because the file is deleted together with the task.
    EXPECT_TRUE(questions.asked[0].contains(file)) << questions.asked[0].toStdString();
    EXPECT_EQ(questions.offered[0].value(0), "Cance&l") << "what closing the box answers keeps the task";
    EXPECT_TRUE(tasks.Holds(doomed));

    questions.answers.push_back([](const QStringList &) { return 1; });
    form.DeleteBtn->click();

    EXPECT_FALSE(tasks.Holds(doomed));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(form.TaskGrid->rowCount(), 2);
    // Task 3 has moved up to row 1. After a deletion a task's row, its index and its number no
    // longer go together, so code must not derive one from the other.
    EXPECT_EQ(form.TaskGrid->item(1, 0)->text(), "3") << "the others keep their numbers";
    EXPECT_TRUE(captured.messages.isEmpty());
}

TEST_F(AutoTaskControlFormTest, FilesNotLoadedShowWhyAndOfferNoAction)
{
    confirm(OneShot());
    // The file comes after the one confirmed task, so it is expected in row 1.
    unloaded.push_back({folder.filePath("Tasks/broken.task"), "[Task] Target is missing"});
    ASSERT_EQ(AppendToTaskRunLog(folder.path(), NotLoadedLogLine(ProgramStart, unloaded[0].path, unloaded[0].why)),
              std::nullopt);
    open();

    ASSERT_EQ(form.TaskGrid->rowCount(), 2);
    EXPECT_EQ(form.TaskGrid->item(1, 1)->text(), "broken.task");
    EXPECT_EQ(status(1), "Not loaded");
    EXPECT_EQ(form.TaskGrid->item(1, StatusColumn)->toolTip(), "[Task] Target is missing");

    // Selected by row, as SelectTask() takes a task index and this row has no task; SelectedTask()
    // answers -1 for it.
    form.TaskGrid->selectRow(1);
    EXPECT_EQ(form.SelectedTask(), -1);
    EXPECT_FALSE(form.EditBtn->isEnabled());
    EXPECT_FALSE(form.RunNowBtn->isEnabled());
    const QString shown = form.RunLogLines->toPlainText();
    // The reason comes first, then the log lines about the file.
    EXPECT_TRUE(shown.startsWith("[Task] Target is missing\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("not loaded")) << shown.toStdString();
}

TEST_F(AutoTaskControlFormTest, TheSelectedTasksLastRunLogLinesShowWhateverProgramRunWroteThem)
{
    // One task known only by its number and one with a file. Lines of earlier program runs may
    // count for the second only, since its name in the log stays the same from run to run.
    const int numbered = confirm(OneShot());
    const int lasting = confirm(OneShot());
    const QString file = giveFile(lasting, "lasting.task");
    QByteArray log;
    // Ten lines from the day before ProgramStart, at 00:00 to 09:00. The hour is "0" plus one
    // digit, so the loop cannot go beyond ten runs.
    for (int run = 0; run < 10; ++run)
        log += "2026-12-14 0" + QByteArray::number(run) + ":00:00\t" + TaskRunLogName(0, file) +
               "\tTelnet\t10.0.0.1\tfailed\trun " + QByteArray::number(run) + "\n";
    log += "2026-12-15 14:00:01\ttask 1\tTelnet\t10.0.0.1\tfailed\tthis program's\n";
    ASSERT_EQ(AppendToTaskRunLog(folder.path(), log), std::nullopt);
    open();

    form.SelectTask(lasting);
    const QStringList lines = form.RunLogLines->toPlainText().split(u'\n');
    // Eight of the ten lines are shown, the newest last: runs 0 and 1 drop out, and 2 to 9 stay.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines.first().endsWith("run 2"));
    EXPECT_TRUE(lines.last().endsWith("run 9"));
    // The tooltip, too, accepts a line older than ProgramStart when the task has a file.
    EXPECT_TRUE(form.TaskGrid->item(lasting, StatusColumn)->toolTip().endsWith("run 9"));

    form.SelectTask(numbered);
    EXPECT_TRUE(form.RunLogLines->toPlainText().endsWith("this program's"));
}

// A run that ends while the monitor is open shows there at once: its status,
// its Cancel gone with its schedule, and its log line under the grid.
TEST_F(AutoTaskControlFormTest, ARunEndingWhileOpenShowsWithoutReopening)
{
    const int index = confirm(Looping());
    const QString file = giveFile(index, "core.task");
    open();
    form.SelectTask(index);
    ASSERT_NE(cancelButton(index), nullptr);

    // The log line is written before the model changes, so that it is there to be read when the
    // change makes the form refresh.
    tasks.RunThreadStarted(index);
    ASSERT_EQ(AppendToTaskRunLog(folder.path(), "2026-12-15 14:00:01\t" + TaskRunLogName(0, file)
                                                    + "\tTelnet\t10.0.0.1\tfailed\tconnection refused\n"),
              std::nullopt);
    tasks.EndSchedule(index, ScheduleEnd::RunFailed);
    tasks.RunThreadEnded(index);

    // No events are processed between the change and these checks, so the form has to react to the
    // model directly; a refresh at the next clock tick would come too late.
    EXPECT_EQ(form.TaskGrid->item(index, StatusColumn)->text(), QStringLiteral("Failed"));
    EXPECT_EQ(cancelButton(index), nullptr);
    EXPECT_EQ(form.SelectedTask(), index) << "the selection stays on the task";
    EXPECT_TRUE(form.RunLogLines->toPlainText().endsWith("connection refused"))
        << form.RunLogLines->toPlainText().toStdString();
}

TEST_F(AutoTaskControlFormTest, SaveAsTemplateWritesTheTaskWhereTheUserSaysAndNamesThePlaceholders)
{
    ScriptedChoosers choosers;
    const int index = confirm(OneShot());
    const QString path = folder.filePath("core-template.task");
    // One path for two clicks: the second finds no choice left, which counts as canceling the
    // dialogue.
    choosers.files.push_back(path);
    open();
    form.SelectTask(index);

    form.TemplateBtn->click();

    ASSERT_TRUE(QFile::exists(path));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask keeps the permission bits only. The template must be readable and writable by its
    // owner and by nobody else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(captured.messages.size(), 1);
    for (const char *placeholder : {"${Address}", "${User}", "${Password}", "${Name}"})
        EXPECT_TRUE(captured.messages[0].contains(placeholder)) << placeholder;

    form.TemplateBtn->click();  // cancelled: nothing more
    EXPECT_EQ(captured.messages.size(), 1);
}

struct MailCautionCase {
    const char *name;
    // Changes the mail settings of a one-shot task; whatever it leaves alone keeps the defaults of
    // ATTask.
    std::function<void(ATTask &)> mail;
    QString caution;  // the tooltip's second line; empty: none
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const MailCautionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Joins the fixture with a parameter, so that each case runs as a test of its own with a fresh
// model and form.
class MailCaution : public AutoTaskControlFormTest, public ::testing::WithParamInterface<MailCautionCase> {};

TEST_P(MailCaution, StatusTooltipSaysWhenTheMailIsLessProtectedThanByDefault)
{
    ATTask task = OneShot();
    GetParam().mail(task);
    confirm(task);
    open();

    const QStringList lines = form.TaskGrid->item(0, StatusColumn)->toolTip().split(u'\n');
    EXPECT_EQ(lines.value(0), "No run of this task is in the run log.");
    // value(1) gives an empty string when there is no second line, which equals an empty caution.
    // The size check below tells a missing line from a blank one.
    EXPECT_EQ(lines.value(1), GetParam().caution);
    EXPECT_EQ(lines.size(), GetParam().caution.isEmpty() ? 1 : 2);
}

const QString NotVerified = QStringLiteral("Its mail server's certificate is not verified.");
const QString NotEncrypted = QStringLiteral("Its mail travels without encryption, the SMTP password readable.");

// The last argument names each test after its case, so the names must be unique and free of
// spaces. The last case shows that an unverified certificate alone brings no caution: the task has
// to send mail.
INSTANTIATE_TEST_SUITE_P(
    Mail, MailCaution,
    ::testing::Values(
        MailCautionCase{"AlarmOverVerifiedTls", [](ATTask &t) { t.SendAlarm = true; }, {}},
        MailCautionCase{"AlarmToALabServer",
                        [](ATTask &t) {
                            t.SendAlarm = true;
                            t.VerifyCertificate = false;
                        },
                        NotVerified},
        MailCautionCase{"ChangeMailToALabServerOverTlsFromTheStart",
                        [](ATTask &t) {
                            // Mail about changes calls for the caution just as alarm mail does,
                            // and so does TLS from the start of the connection.
                            t.MailChanges = true;
                            t.MailSecurity = SmtpSecurity::Tls;
                            t.VerifyCertificate = false;
                        },
                        NotVerified},
        MailCautionCase{"AlarmWithoutTls",
                        [](ATTask &t) {
                            // Certificate checking stays at its default here, so the only caution
                            // is the one about encryption.
                            t.SendAlarm = true;
                            t.MailSecurity = SmtpSecurity::None;
                            t.PlainPassword = true;
                        },
                        NotEncrypted},
        MailCautionCase{"NoMailAtAll", [](ATTask &t) { t.VerifyCertificate = false; }, {}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
