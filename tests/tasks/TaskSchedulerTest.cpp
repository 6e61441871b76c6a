// The scheduler with a clock the tests set: which ticks start runs, the next
// start of a looping task, and how runs and cancels meet. Ticks are called
// as the task's timer would call them, at the moments the tests choose.
#include "tasks/model/DateTimeText.h"
#include "tasks/runs/TaskRunLog.h"
#include "tasks/schedule/TaskScheduler.h"
#include "RunGate.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

// The 250 ms show that starts are kept in whole seconds: a task confirmed to start at this moment
// gets 14:00:00.000, a quarter of a second before it was confirmed. Expected starts below
// therefore take 250 ms off again.
const QDateTime ConfirmMoment(QDate(2026, 12, 15), QTime(14, 0, 0, 250));

TaskRunEnvironment InFolder(const QString &programFolder)
{
    TaskRunEnvironment env;
    env.programFolder = programFolder;
    return env;
}

// confirm() puts a task into the table, tickAt() sets the clock and ticks the scheduler, and a due
// start calls the function given to `scheduler` on a thread of its own. That function records what
// it was given and passes the gate, so a test that closes the gate can look at a run while it is
// under way.
class TaskSchedulerTest : public ::testing::Test {
protected:
    ~TaskSchedulerTest() override
    {
        // Opened first, as a test that stopped early may have left a run at the closed gate, and
        // the wait would then last its full minute.
        gate.open();
        EXPECT_TRUE(runsEnded());
    }

    // Confirms a Telnet task to 127.0.0.1 starting `start` after the
    // confirming moment; a looping one every `hours` and `minutes`.
    int confirm(qint64 startAfterSeconds, const char *hours = nullptr, const char *minutes = nullptr)
    {
        ATCommand dialogue;
        EXPECT_TRUE(dialogue.AppendExpectString("login:") && dialogue.AppendSendString("admin"));
        ATTask task;
        task.RunOnly = true;
        task.TargetIp = "127.0.0.1";
        // The texts made from this drop the fraction: 5 seconds after the confirming moment is
        // 14:00:05.250 and becomes "14:00:05" in the task.
        const QDateTime start = ConfirmMoment.addSecs(startAfterSeconds);
        task.StartDate = DateText(start.date());
        task.StartTime = TimeText(start.time());
        task.LoopEnabled = hours != nullptr;
        task.LoopHours = hours;
        task.LoopMinutes = minutes;
        // Set before the task is confirmed, because a start that has passed is recognised then,
        // without a tick. It also undoes the clock change of an earlier tickAt().
        now = ConfirmMoment;
        EXPECT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        // The new task is the last one in the table. This index counts from 0, while run slots and
        // logs use the task number, which is one higher.
        return tasks.TaskCount() - 1;
    }

    // One tick at `msecs` after the confirming moment.
    void tickAt(int index, qint64 msecs)
    {
        // The clock has to move first, as the tick compares the task's start with it.
        now = ConfirmMoment.addMSecs(msecs);
        scheduler.ScheduleTick(index);
    }

    bool runsEnded()
    {
        // qWaitFor processes events while it waits, so whatever run threads post to this thread is
        // delivered meanwhile.
        return QTest::qWaitFor([this] { return scheduler.RunsUnderWay() == 0; }, 60'000);
    }

    // The runs started so far, once they have all ended.
    int runs()
    {
        // Open a closed gate before calling this, or the wait runs into its limit and the
        // expectation fails.
        EXPECT_TRUE(runsEnded());
        return gate.started();
    }

    QDateTime nextStart(int index) const
    {
        const ATTask &task = tasks.Task(index);
        // Texts that do not parse give a null QDateTime, which equals none of the expected starts.
        return ParseDateTimeText(task.StartDate, task.StartTime).value_or(QDateTime());
    }

    // The task's state once no run of it is under way any more.
    TaskState settledState(int index)
    {
        // Waits for the state itself and not for the run count, so it does not matter which of the
        // two changes first. After a timeout it returns Running, and the caller's comparison fails
        // too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tasks.State(index) != TaskState::Running; }, 60'000));
        return tasks.State(index);
    }

    QTemporaryDir folder;
    QDateTime now = ConfirmMoment;
    RunGate gate;
    TaskModel tasks;
    // Set by a test: the report of a run once it has passed the gate.
    TaskRunReport reportAfterGate;
    // What the last run was given, written by its thread before the gate.
    std::optional<TaskSpec> lastSpec;
    // Starts out false, so it reads true only if a run was really handed a held slot.
    bool lastSlotHeld = false;
    // Declared last because it uses the members above: it is built after them and destroyed before
    // them, while the gate and the table still exist for its runs. The clock is read through the
    // lambda at each call, so a change to `now` takes effect at once.
    TaskScheduler scheduler{tasks, InFolder(folder.path()), [this] { return now; },
                            [this](const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env) {
                                lastSpec = spec;
                                lastSlotHeld = slot.held();
                                // The stop token lets a run leave a closed gate when the scheduler
                                // asks it to stop.
                                gate.run(env.stop);
                                return reportAfterGate;
                            }};
};

struct OneShotCase {
    const char *name;
    qint64 startAfterSeconds;
    // Counted from the confirming moment and not from the start: 4'749 is 14:00:04.999, one
    // millisecond before a start 5 seconds after it.
    std::vector<qint64> tickMsecs;
    int runs;
    TaskState state;
};

// gtest calls this to show the parameter; without it the struct would be printed as raw bytes.
void PrintTo(const OneShotCase &oneShot, std::ostream *out)
{
    *out << oneShot.name;
}

class OneShotTaskTest : public TaskSchedulerTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotTaskTest, RunsOnceWhenItsMomentHasComeSinceThePreviousTick)
{
    const OneShotCase &oneShot = GetParam();
    const int index = confirm(oneShot.startAfterSeconds);
    // The ticks follow each other without a wait, so a later one may come while the run of an
    // earlier one is still under way.
    for (const qint64 msecs : oneShot.tickMsecs)
        tickAt(index, msecs);

    EXPECT_EQ(runs(), oneShot.runs);
    EXPECT_EQ(settledState(index), oneShot.state);
    // Only a task that may still run keeps its timer.
    EXPECT_EQ(tasks.TaskTimerActive(index), oneShot.state == TaskState::NotStarted);
}

TEST_F(TaskSchedulerTest, LoopingTaskWhoseStartHadPassedNeverRunsAndSaysSo)
{
    const int index = confirm(-60, "0", "1");
    // Known from the confirming alone, before any tick. The start was 13:59:00 with an interval of
    // one minute, yet the task is not moved on to 14:01:00.
    EXPECT_EQ(tasks.State(index), TaskState::StartPassed);
    EXPECT_FALSE(tasks.TaskTimerActive(index));
    for (const qint64 msecs : {500, 60'000, 120'000})
        tickAt(index, msecs);
    EXPECT_EQ(runs(), 0);
    EXPECT_EQ(tasks.State(index), TaskState::StartPassed);
}

// In the second case the start, 14:00:00.000, lies 250 ms before the confirming moment and still
// counts as to come; one second earlier it counts as passed. With a start at 14:00:05, the tick at
// 4'500 is 14:00:04.750 and too early, and the one at 5'000 is 14:00:05.250 and starts the run. If
// that second gets no tick, the next one at 9'000, which is 14:00:09.250, starts it late.
INSTANTIATE_TEST_SUITE_P(
    Ticks, OneShotTaskTest,
    ::testing::Values(
        OneShotCase{"PastAtConfirm", -1, {250, 750, 60'000, 3'600'000}, 0, TaskState::StartPassed},
        OneShotCase{"InTheSecondOfConfirm", 0, {250, 750, 1'250}, 1, TaskState::Finished},
        OneShotCase{"TickInTheStartSecond", 5, {4'500, 5'000, 5'500, 6'000}, 1, TaskState::Finished},
        OneShotCase{"StartSecondMissed", 5, {4'500, 9'000, 9'500, 60'000}, 1, TaskState::Finished},
        OneShotCase{"NotYet", 5, {4'500, 4'749}, 0, TaskState::NotStarted}),
    [](const ::testing::TestParamInfo<OneShotCase> &info) { return std::string(info.param.name); });

TEST_F(TaskSchedulerTest, TaskTimerTicksStartTheRun)
{
    const int index = confirm(0);
    // No tick is called by hand here: the task's own timer fires while qWaitFor processes events.
    // The clock stands still at 14:00:00.250, by which time the start at 14:00:00 is due.
    EXPECT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tasks.TaskTimerActive(index); }, 10'000));
}

TEST_F(TaskSchedulerTest, LoopingTaskStartsAgainOneIntervalAfterEachStart)
{
    const int index = confirm(10, "0", "1");
    tickAt(index, 10'300);
    ASSERT_EQ(runs(), 1);
    // The tick came at 14:00:10.550 for the start at 14:00:10, and the next start is 14:01:10.000:
    // the fraction by which a tick is late does not add up from run to run.
    EXPECT_EQ(nextStart(index), ConfirmMoment.addSecs(70).addMSecs(-250));

    // This is 14:01:09.950, 50 ms before the start.
    tickAt(index, 69'700);
    EXPECT_EQ(runs(), 1) << "not before the next minute";
    tickAt(index, 70'300);
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(nextStart(index), ConfirmMoment.addSecs(130).addMSecs(-250));

    // Ticks lost for minutes: one late run, and the next start is ahead again.
    tickAt(index, 400'600);
    EXPECT_EQ(runs(), 3);
    // The tick came at 14:06:40.850, after the starts from 14:02:10 to 14:06:10 had been missed.
    // The next start counts from the late run, so it is 14:07:40 and not 14:07:10, as the old
    // rhythm would have it.
    EXPECT_EQ(nextStart(index), ConfirmMoment.addSecs(460).addMSecs(-250));
    EXPECT_TRUE(tasks.TaskTimerActive(index));
}

TEST_F(TaskSchedulerTest, ARunGetsACopyOfItsTaskAsItStartedAndItsHeldSlot)
{
    // Only there to take index 0, so that the looping task has index 1 and number 2, and its start
    // is an hour away.
    confirm(3600);
    const int index = confirm(1, "2", "0");
    tasks.SetTaskFile(index, QStringLiteral("/tmp/Tasks/looping.task"));
    // Copied before the tick, which moves the table from 14:00:01 on to 16:00:01.
    const QByteArray startTime = tasks.Task(index).StartTime;
    // Holds the run, so that the checks below see it under way.
    gate.close();
    tickAt(index, 1'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));

    EXPECT_NE(tasks.Task(index).StartTime, startTime) << "the table moved on to the next start";
    ASSERT_TRUE(lastSpec.has_value());
    EXPECT_EQ(lastSpec->taskNumber, index + 1);
    EXPECT_EQ(lastSpec->task.StartTime, startTime) << "the run's copy did not";
    EXPECT_EQ(lastSpec->dialogue.SendStrings[0], "admin");
    EXPECT_EQ(lastSpec->taskFile, QStringLiteral("/tmp/Tasks/looping.task"));
    EXPECT_TRUE(lastSlotHeld);
    EXPECT_TRUE(scheduler.RunSlots().Held(index + 1)) << "while the run goes on";

    gate.open();
    EXPECT_TRUE(runsEnded());
    // The run function takes the slot by value, so no call has to give it back: it goes with the
    // run.
    EXPECT_FALSE(scheduler.RunSlots().Held(index + 1)) << "given back as the run ended";
}

TEST_F(TaskSchedulerTest, IntervalCountsWholeHoursAndMinutes)
{
    const int index = confirm(0, "25", "59");
    tickAt(index, 500);
    ASSERT_EQ(runs(), 1);
    // 25 hours are not cut down to a day: 14:00 on the 15th plus 25:59 is 15:59 on the 16th,
    // 93,540 seconds later.
    EXPECT_EQ(nextStart(index), ConfirmMoment.addSecs(25 * 3600 + 59 * 60).addMSecs(-250));
}

// Europe/Berlin sets its clocks forward on 2027-03-28 at 02:00 (to 03:00) and
// back on 2027-10-31 at 03:00 (to 02:00). Ticks name their moment with its
// UTC offset, so the repeated hour is told apart.
const QTimeZone Berlin("Europe/Berlin");

// A tick, the runs started by then and the "Begin Time" shown after it.
struct ClockStep {
    const char *tick;
    // The total since the task was confirmed, not the runs this tick started.
    int runs;
    QByteArray begin;
};

struct ClockChangeCase {
    const char *name;
    // The start's date and time are local and carry no offset, unlike the moments in `confirmed`
    // and the steps.
    QByteArray startDate;
    QByteArray startTime;
    const char *hours;  // null: a one-shot task
    const char *confirmed;
    // Differs from the start given when that time does not exist: 02:30 on 2027-03-28 is shown as
    // 03:00.
    QByteArray begin;   // shown right after Confirm
    std::vector<ClockStep> steps;
};

void PrintTo(const ClockChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

// The offset in the text fixes the moment, and the conversion then has Qt apply Berlin's clock
// changes to it. So "02:30:00+02:00" and "02:30:00+01:00" on 2027-10-31 both read 02:30 but are an
// hour apart, at 00:30 and 01:30 UTC.
QDateTime InBerlin(const char *moment)
{
    return QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODateWithMs).toTimeZone(Berlin);
}

class ClockChangeTest : public TaskSchedulerTest, public ::testing::WithParamInterface<ClockChangeCase> {};

TEST_P(ClockChangeTest, StartsComeAtTheirRealMoments)
{
    const ClockChangeCase &c = GetParam();
    // Without this zone in the system's time zone data, the moments below would mean nothing.
    ASSERT_TRUE(Berlin.isValid());
    ATCommand dialogue;
    ASSERT_TRUE(dialogue.AppendSendString("show run"));
    ATTask task;
    task.StartDate = c.startDate;
    task.StartTime = c.startTime;
    task.LoopEnabled = c.hours != nullptr;
    task.LoopHours = c.hours;
    // Also set for a one-shot task, where LoopEnabled is false and the interval plays no part.
    task.LoopMinutes = "0";
    now = InBerlin(c.confirmed);
    ASSERT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
    // Reads the table at each call, so it shows what the latest tick made of the start.
    const auto begin = [this] { return tasks.Task(0).StartDate + ' ' + tasks.Task(0).StartTime; };
    EXPECT_EQ(begin(), c.begin);

    for (const ClockStep &step : c.steps) {
        SCOPED_TRACE(step.tick);
        now = InBerlin(step.tick);
        scheduler.ScheduleTick(0);
        // runs() also waits for the run to end, so no step meets a slot still held by the step
        // before.
        EXPECT_EQ(runs(), step.runs);
        EXPECT_EQ(begin(), step.begin);
    }
}

// Intervals of 24 and 48 hours keep the time of day, whatever the day's length: from 09:00 on
// 2027-03-27 to 09:00 on the 28th are 23 real hours, and from 03:00 on 2027-10-30 to 03:00 on the
// 31st are 25, so the tick after exactly 24 starts nothing. An interval of one hour counts real
// time: after 02:30+02:00 comes 02:30+01:00, and the begin text stays the same although a run has
// started. A daily start moved to 03:00 by the skipped hour is back at 02:30 the day after.
INSTANTIATE_TEST_SUITE_P(
    Berlin, ClockChangeTest,
    ::testing::Values(
        ClockChangeCase{"DailyKeepsItsTimeOfDayAfterTheClockGoesForward",
                        "2027-03-27", "09:00:00", "24", "2027-03-27T08:00:00+01:00", "2027-03-27 09:00:00",
                        {{"2027-03-27T09:00:00.300+01:00", 1, "2027-03-28 09:00:00"},
                         {"2027-03-28T08:59:59.600+02:00", 1, "2027-03-28 09:00:00"},
                         {"2027-03-28T09:00:00.200+02:00", 2, "2027-03-29 09:00:00"}}},
        ClockChangeCase{"DailyKeepsItsTimeOfDayAfterTheClockGoesBack",
                        "2027-10-30", "03:00:00", "24", "2027-10-30T02:00:00+02:00", "2027-10-30 03:00:00",
                        {{"2027-10-30T03:00:00.300+02:00", 1, "2027-10-31 03:00:00"},
                         {"2027-10-31T02:00:00.300+01:00", 1, "2027-10-31 03:00:00"},
                         {"2027-10-31T03:00:00.300+01:00", 2, "2027-11-01 03:00:00"},
                         {"2027-11-01T01:00:00.300+01:00", 2, "2027-11-01 03:00:00"},
                         {"2027-11-01T03:00:00.300+01:00", 3, "2027-11-02 03:00:00"}}},
        ClockChangeCase{"TwoDaysKeepTheTimeOfDayToo",
                        "2027-03-27", "09:00:00", "48", "2027-03-27T08:00:00+01:00", "2027-03-27 09:00:00",
                        {{"2027-03-27T09:00:00.300+01:00", 1, "2027-03-29 09:00:00"},
                         {"2027-03-29T09:00:00.300+02:00", 2, "2027-03-31 09:00:00"}}},
        ClockChangeCase{"DailyStartInTheSkippedHourRunsWhenItEndsAndKeepsItsTime",
                        "2027-03-27", "02:30:00", "24", "2027-03-27T02:00:00+01:00", "2027-03-27 02:30:00",
                        {{"2027-03-27T02:30:00.300+01:00", 1, "2027-03-28 03:00:00"},
                         {"2027-03-28T01:59:59.700+01:00", 1, "2027-03-28 03:00:00"},
                         {"2027-03-28T03:00:00.200+02:00", 2, "2027-03-29 02:30:00"},
                         {"2027-03-29T02:30:00.200+02:00", 3, "2027-03-30 02:30:00"}}},
        ClockChangeCase{"DailyStartInTheRepeatedHourRunsOnce",
                        "2027-10-30", "02:30:00", "24", "2027-10-30T02:00:00+02:00", "2027-10-30 02:30:00",
                        {{"2027-10-30T02:30:00.300+02:00", 1, "2027-10-31 02:30:00"},
                         {"2027-10-31T02:30:00.300+02:00", 2, "2027-11-01 02:30:00"},
                         {"2027-10-31T02:30:00.300+01:00", 2, "2027-11-01 02:30:00"},
                         {"2027-11-01T02:30:00.300+01:00", 3, "2027-11-02 02:30:00"}}},
        ClockChangeCase{"DailyStartLateAfterDaysAsleepComesBackToItsTime",
                        "2027-03-27", "09:00:00", "24", "2027-03-27T08:00:00+01:00", "2027-03-27 09:00:00",
                        {{"2027-03-27T09:00:00.300+01:00", 1, "2027-03-28 09:00:00"},
                         {"2027-03-30T11:37:00.500+02:00", 2, "2027-03-31 09:00:00"}}},
        ClockChangeCase{"HourlyCountsRealHoursThroughTheRepeatedHour",
                        "2027-10-31", "01:30:00", "1", "2027-10-31T01:00:00+02:00", "2027-10-31 01:30:00",
                        {{"2027-10-31T01:30:00.300+02:00", 1, "2027-10-31 02:30:00"},
                         {"2027-10-31T02:30:00.300+02:00", 2, "2027-10-31 02:30:00"},
                         {"2027-10-31T02:30:00.300+01:00", 3, "2027-10-31 03:30:00"}}},
        ClockChangeCase{"HourlyCountsRealHoursOverTheSkippedHour",
                        "2027-03-28", "01:30:00", "1", "2027-03-28T01:00:00+01:00", "2027-03-28 01:30:00",
                        {{"2027-03-28T01:30:00.300+01:00", 1, "2027-03-28 03:30:00"},
                         {"2027-03-28T03:30:00.300+02:00", 2, "2027-03-28 04:30:00"}}},
        ClockChangeCase{"OneShotInTheSkippedHourRunsWhenItEnds",
                        "2027-03-28", "02:30:00", nullptr, "2027-03-28T01:00:00+01:00", "2027-03-28 03:00:00",
                        {{"2027-03-28T01:59:59.700+01:00", 0, "2027-03-28 03:00:00"},
                         {"2027-03-28T03:00:00.200+02:00", 1, "2027-03-28 03:00:00"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskSchedulerTest, CanceledLoopingTaskFinishesItsRunAndNeverStartsAgain)
{
    const int index = confirm(1, "0", "1");
    gate.close();
    tickAt(index, 1'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));

    tasks.EndSchedule(index, ScheduleEnd::Canceled);
    // 14:01:01.250, just past the start at 14:01:01 that the loop would have had next.
    tickAt(index, 61'000);
    tickAt(index, 121'000);
    // The cancel is kept aside for now: the state says Running until the run ends, and only then
    // Canceled.
    EXPECT_EQ(tasks.State(index), TaskState::Running) << "its run is still under way";
    EXPECT_EQ(gate.finished(), 0) << "the run under way is not interrupted";
    gate.open();
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(gate.finished(), 1);
    EXPECT_EQ(settledState(index), TaskState::Canceled);
}

TEST_F(TaskSchedulerTest, OneShotTaskIsRunningUntilItsRunHasEnded)
{
    const int index = confirm(1);
    gate.close();
    tickAt(index, 1'000);
    // Before the run has claimed anything, and while it is under way.
    EXPECT_EQ(tasks.State(index), TaskState::Running);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));
    EXPECT_EQ(tasks.State(index), TaskState::Running);
    // The timer serves starts only, so it stops although the run goes on.
    EXPECT_FALSE(tasks.TaskTimerActive(index)) << "nothing is left to start";

    gate.open();
    EXPECT_EQ(settledState(index), TaskState::Finished);
}

struct FailedRunCase {
    const char *name;
    const char *hours;  // null: a one-shot task
    // A cancel that came first outranks the failure: the state ends as Canceled, even if the run
    // reports that it ends the schedule.
    bool canceledDuringTheRun;
    TaskState state;
};

void PrintTo(const FailedRunCase &c, std::ostream *out)
{
    *out << c.name;
}

class FailedRunTest : public TaskSchedulerTest, public ::testing::WithParamInterface<FailedRunCase> {};

TEST_P(FailedRunTest, EndsTheScheduleAsFailedUnlessItWasCanceled)
{
    const FailedRunCase &c = GetParam();
    // The minutes are null together with the hours; otherwise "0" leaves the hours alone to set
    // the interval.
    const int index = confirm(1, c.hours, c.hours ? "0" : nullptr);
    // As a failed Telnet run reports.
    reportAfterGate.endsSchedule = true;
    gate.close();
    tickAt(index, 1'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));
    if (c.canceledDuringTheRun)
        tasks.EndSchedule(index, ScheduleEnd::Canceled);
    gate.open();

    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(settledState(index), c.state);
    EXPECT_FALSE(tasks.TaskTimerActive(index));
    // 15:00:01.250, just past 15:00:01, when the hourly task would have started again had its
    // schedule not ended.
    tickAt(index, 3'601'000);
    EXPECT_EQ(runs(), 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailedRunTest,
                         ::testing::Values(FailedRunCase{"OneShot", nullptr, false, TaskState::Failed},
                                           FailedRunCase{"Looping", "1", false, TaskState::Failed},
                                           FailedRunCase{"CanceledDuringTheRun", "1", true, TaskState::Canceled}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskSchedulerTest, ClosingEndsEverySchedule)
{
    const int first = confirm(1);
    const int second = confirm(1, "0", "5");
    scheduler.StopAllTaskTimers();
    // Both starts, at 14:00:01, are past by now. Ticking by hand after the timers were stopped
    // shows that the schedules themselves have ended.
    tickAt(first, 1'500);
    tickAt(second, 1'500);
    EXPECT_EQ(runs(), 0);
    EXPECT_EQ(tasks.State(first), TaskState::Canceled);
    EXPECT_EQ(tasks.State(second), TaskState::Canceled);
    EXPECT_FALSE(tasks.TaskTimerActive(first));
    EXPECT_FALSE(tasks.TaskTimerActive(second));
}

TEST_F(TaskSchedulerTest, StopRunsAsksEveryRunToEndAndWaitsForIt)
{
    const int first = confirm(1);
    const int second = confirm(1, "0", "5");
    // The gate is not opened again before the checks, so only the stop request can get the runs
    // out of it.
    gate.close();
    tickAt(first, 1'000);
    tickAt(second, 1'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 2; }));

    scheduler.StopRuns();

    // No events are processed after StopRuns(), so the run count and the task states have to be
    // settled by the time it returns.
    EXPECT_EQ(scheduler.RunsUnderWay(), 0);
    // A run that was stopped at the gate counts as finished as well, hence 2 in both counts.
    EXPECT_EQ(gate.stopped(), 2);
    EXPECT_EQ(gate.finished(), 2);
    EXPECT_NE(tasks.State(first), TaskState::Running);
    EXPECT_NE(tasks.State(second), TaskState::Running);
}

TEST_F(TaskSchedulerTest, WaitForRunsLetsEveryRunEndByItself)
{
    const int index = confirm(1);
    gate.close();
    tickAt(index, 1'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));
    // Stands in for the device that finally answers.
    std::jthread device([this] { gate.open(); });

    // Blocks this thread until the run has ended, which is why the gate has to be opened from
    // another one.
    scheduler.WaitForRuns();

    EXPECT_EQ(gate.finished(), 1);
    // The run passed because the gate opened, not because it was asked to stop.
    EXPECT_EQ(gate.stopped(), 0);
    EXPECT_EQ(scheduler.RunsUnderWay(), 0);
    EXPECT_EQ(tasks.State(index), TaskState::Finished);
}

// Runs held at the gate that then say something, as a failed run does.
class RunMessagesTest : public ::testing::Test {
protected:
    // Brings each test to the same point: one run is under way and held at the gate, with its
    // message still to come. What the test does to the scheduler before the run gets past the gate
    // decides where that message goes.
    RunMessagesTest()
    {
        gate.close();
        TaskRunEnvironment env;
        env.showMessage = [this](const QString &message) { messages << message; };
        // Built in place here and kept in an optional, so that a test can destroy the scheduler
        // while the rest of the fixture lives on.
        scheduler.emplace(tasks, env, [] { return ConfirmMoment; },
                          [this](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &runEnv) {
                              gate.run(runEnv.stop);
                              // Called on the run's thread, through the environment the scheduler
                              // passed in and not through `env` above.
                              runEnv.showMessage(QStringLiteral("Target host can not be reached or input wrong commands!"));
                              return TaskRunReport{};
                          });
        ATCommand dialogue;
        EXPECT_TRUE(dialogue.AppendSendString("show run"));
        ATTask task;
        task.StartDate = DateText(ConfirmMoment.date());
        task.StartTime = TimeText(ConfirmMoment.time());
        EXPECT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        scheduler->ScheduleTick(0);
        EXPECT_TRUE(QTest::qWaitFor([this] { return gate.started() == 1; }));
    }
    // Frees a run still held, before the members are destroyed.
    ~RunMessagesTest() override { gate.open(); }

    QStringList messages;
    RunGate gate;
    TaskModel tasks;
    std::optional<TaskScheduler> scheduler;
};

TEST_F(RunMessagesTest, NoRunOutlivesItsSchedulerAndNothingIsPostedToIt)
{
    // The run is still at the closed gate, so the destructor has to ask it to stop and wait for
    // it, or this would not return.
    scheduler.reset();

    EXPECT_EQ(gate.stopped(), 1) << "the scheduler asked its run to stop";
    EXPECT_EQ(gate.finished(), 1) << "and waited for it";
    // Delivers whatever may have been posted, so that a stray message would turn up in the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << "the message of a run that ended with its scheduler goes nowhere";
}

TEST_F(RunMessagesTest, RunsEndingWhileTheProgramClosesTellNobody)
{
    // Has to come before the gate opens: the run then speaks up when the program is already
    // closing, and its message is dropped.
    scheduler->StopAllTaskTimers();
    gate.open();
    scheduler->WaitForRuns();

    // The run ended by itself, so the silence is not due to a stop request.
    EXPECT_EQ(gate.stopped(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The real runs: RunTask on the scheduler's threads, where nothing listens on 127.0.0.1.
class ScheduledRunTest : public ::testing::Test {
protected:
    // Waits before the members are destroyed, so that runs still under way can end by themselves
    // and write their log into the folder.
    ~ScheduledRunTest() override
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return scheduler.RunsUnderWay() == 0; }, 60'000));
    }

    // A looping Telnet task to 127.0.0.1 whose start is the confirming moment.
    int confirmLooping()
    {
        // The clock of this fixture stands still at the confirming moment. The first start, at
        // 14:00:00, is due at once, and the one after it, at 14:01:00, never comes, so ticks of
        // the task's own timer add no further run.
        ATCommand dialogue;
        EXPECT_TRUE(dialogue.AppendExpectString("login:") && dialogue.AppendSendString("admin"));
        ATTask task;
        task.RunOnly = true;
        task.LoopEnabled = true;
        task.LoopHours = "0";
        task.LoopMinutes = "1";
        task.TargetIp = "127.0.0.1";
        task.StartDate = DateText(ConfirmMoment.date());
        task.StartTime = TimeText(ConfirmMoment.time());
        EXPECT_EQ(tasks.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        return tasks.TaskCount() - 1;
    }

    QByteArray lastLogLine(int index) const
    {
        const auto tails = TaskRunLogTails(folder.path(), 1);
        // The log's name for a task without a task file, made from its number. If nothing was
        // logged under it, the line comes back empty and the tests' search in it fails.
        const auto tail = tails.find(TaskRunLogName(index + 1, {}));
        return tail == tails.end() ? QByteArray() : tail->second.lastRun;
    }

    // Messages as the scheduler hands them on.
    TaskRunEnvironment environment()
    {
        TaskRunEnvironment env = InFolder(folder.path());
        env.showMessage = [this](const QString &message) {
            // Compares threads at the moment of the call, since the message starts out on a run's
            // thread.
            shownOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            messages << message;
        };
        return env;
    }

    QTemporaryDir folder;
    QStringList messages;
    bool shownOnGuiThread = false;
    TaskModel tasks;
    // Given no run function, unlike in the fixtures above, so the scheduler uses its own.
    TaskScheduler scheduler{tasks, environment(), [] { return ConfirmMoment; }};
};

TEST_F(ScheduledRunTest, StartWhileThePreviousRunIsUnderWayStartsNoSecondRun)
{
    const int index = confirmLooping();
    // The previous run holds the task's run slot.
    const TaskRunSlot previous = scheduler.RunSlots().Claim(index + 1);
    ASSERT_TRUE(previous.held());

    // The start is due and a run begins, but it finds the slot taken, logs that and ends.
    scheduler.ScheduleTick(index);
    ASSERT_TRUE(QTest::qWaitFor([this] { return scheduler.RunsUnderWay() == 0; }, 60'000));
    EXPECT_TRUE(scheduler.RunSlots().Held(index + 1)) << "the previous run keeps its slot";
    EXPECT_TRUE(lastLogLine(index).contains("\tnot started\t")) << lastLogLine(index).toStdString();
    // A refused start does not end the schedule, whereas the failed Telnet run in the next test
    // does.
    EXPECT_TRUE(tasks.TaskTimerActive(index)) << "the schedule goes on";
}

TEST_F(ScheduledRunTest, FailedTelnetRunStopsItsSchedule)
{
    const int index = confirmLooping();
    scheduler.ScheduleTick(index);

    ASSERT_TRUE(QTest::qWaitFor([this] { return scheduler.RunsUnderWay() == 0; }, 60'000));
    // Waited for separately, as the end of the run and the new state of the task need not show at
    // the same moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks.State(index) == TaskState::Failed; }, 60'000));
    EXPECT_FALSE(tasks.TaskTimerActive(index));
    EXPECT_TRUE(lastLogLine(index).contains("\tfailed\t")) << lastLogLine(index).toStdString();
    // The message was handed over from the run's thread and arrives only while this thread
    // processes events, which qWaitFor does.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 60'000));
    EXPECT_EQ(messages, QStringList{"Target host can not be reached or input wrong commands!"});
    EXPECT_TRUE(shownOnGuiThread) << "run threads hand their messages to the GUI thread";
}

}  // namespace
