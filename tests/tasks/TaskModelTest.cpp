/*
 * Follows a task through its table, from confirmation over schedule and runs to replacement and
 * deletion. A dialogue is filled on its own or in a DialogueDraft bound to the model, then passed
 * with an ATTask to ConfirmTask or ReplaceTask; from there on the checks read the table's own copy
 * by index. Schedule ends and the beginning and end of runs are fed in by direct calls, so a state
 * can be reached without waiting for a start time. No TaskModel is shared between tests. The
 * literal numbers and addresses rely on both capacities being 100.
 */
#include "tasks/model/TaskModel.h"

#include "tasks/model/DialogueDraft.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A dialogue of one line, ready to be confirmed with its task.
ATCommand OneLine(const QByteArray &expect, const QByteArray &send)
{
    ATCommand dialogue;
    // EXPECT lets the function go on to its return after a refused append; ASSERT can't be used in
    // a function that returns a value.
    EXPECT_TRUE(dialogue.AppendExpectString(expect));
    EXPECT_TRUE(dialogue.AppendSendString(send));
    return dialogue;
}

// The same line recorded into the draft.
void RecordOneLine(DialogueDraft &draft, const QByteArray &expect, const QByteArray &send)
{
    // The pointer is null when the table has no room and no task is being edited. A failed assert
    // leaves only this helper, so the calling test goes on with the draft as it was.
    ATCommand *dialogue = draft.NewDialogue();
    ASSERT_NE(dialogue, nullptr);
    *dialogue = OneLine(expect, send);
}

// Fields other than the address keep their defaults. As the tests below show, such a task is
// confirmed with an active timer and starts out as NotStarted.
ATTask TaskFor(const QByteArray &targetIp)
{
    ATTask task;
    task.TargetIp = targetIp;
    return task;
}

// Looks at the strings as well as the counts: a dialogue whose counts alone were set back to zero
// would still carry old text in its arrays.
bool IsEmpty(const ATCommand &dialogue)
{
    const auto empty = [](const QByteArray &text) { return text.isEmpty(); };
    return dialogue.ExpectCount == 0 && dialogue.SendCount == 0 &&
           std::all_of(dialogue.ExpectStrings.begin(), dialogue.ExpectStrings.end(), empty) &&
           std::all_of(dialogue.SendStrings.begin(), dialogue.SendStrings.end(), empty);
}

// Describes one of a dialogue's two string lists through member pointers, so that one test body
// covers both. The filled pair belongs to the list append writes to, the other pair to the list it
// must leave alone.
struct SlotCase {
    const char *name;
    bool (ATCommand::*append)(const QByteArray &);
    std::array<QByteArray, ATCommand::Capacity> ATCommand::*filled;
    std::array<QByteArray, ATCommand::Capacity> ATCommand::*other;
    int32_t ATCommand::*filledCount;
    int32_t ATCommand::*otherCount;
};

// GoogleTest finds this overload through the namespace of the type and prints the name for a case
// instead of its raw bytes.
void PrintTo(const SlotCase &c, std::ostream *out)
{
    *out << c.name;
}

class DialogueSlots : public ::testing::TestWithParam<SlotCase> {};

TEST_P(DialogueSlots, HoldAHundredStringsAndRefuseTheNextWithoutWritingAnything)
{
    const SlotCase &c = GetParam();
    ATCommand dialogue;
    for (int i = 0; i < ATCommand::Capacity; ++i)
        ASSERT_TRUE((dialogue.*c.append)("line " + QByteArray::number(i + 1)));

    EXPECT_FALSE((dialogue.*c.append)("line 101"));

    EXPECT_EQ(dialogue.*c.filledCount, ATCommand::Capacity);
    EXPECT_EQ((dialogue.*c.filled).front(), "line 1");
    EXPECT_EQ((dialogue.*c.filled).back(), "line 100");
    // An append that raised the right count but wrote into the wrong list would be caught by the
    // loop over the strings, not by this count.
    EXPECT_EQ(dialogue.*c.otherCount, 0);
    for (const QByteArray &text : dialogue.*c.other)
        EXPECT_TRUE(text.isEmpty()) << text.constData();
}

// The second case swaps the pointers of the first, so each list is once the filled one and once
// the untouched one. The lambda makes the case name the last part of the test's name, which is why
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Strings, DialogueSlots,
                         ::testing::Values(SlotCase{"Expect", &ATCommand::AppendExpectString,
                                                    &ATCommand::ExpectStrings, &ATCommand::SendStrings,
                                                    &ATCommand::ExpectCount, &ATCommand::SendCount},
                                           SlotCase{"Send", &ATCommand::AppendSendString, &ATCommand::SendStrings,
                                                    &ATCommand::ExpectStrings, &ATCommand::SendCount,
                                                    &ATCommand::ExpectCount}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TaskModelTest, EachNewDialogueStartsEmptyInsteadOfKeepingTheLastOne)
{
    TaskModel tasks;
    DialogueDraft draft{tasks};
    RecordOneLine(draft, "login:", "admin");
    // This call has to clear the login line recorded just before. The address may be the same as
    // the earlier one; what counts is that the draft now points to an empty dialogue.
    ATCommand *fresh = draft.NewDialogue();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(draft.DialogueBeingDefined(), fresh);
    EXPECT_TRUE(IsEmpty(*fresh));
}

TEST(TaskModelTest, FailedConfirmationsLeaveTheSlotToTheNextAttempt)
{
    TaskModel tasks;
    DialogueDraft draft{tasks};
    EXPECT_FALSE(draft.DialogueReady()) << "no dialogue at all";
    ATCommand dialogue;
    // Two lacks lead to the same refusal: no strings at all, then an expect string without a send
    // string. Neither attempt takes a slot, so the task confirmed later lands at index 0.
    EXPECT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), dialogue), ConfirmOutcome::NoDialogue) << "an empty dialogue";
    ASSERT_TRUE(dialogue.AppendExpectString("login:"));
    EXPECT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), dialogue), ConfirmOutcome::NoDialogue) << "no send string yet";
    EXPECT_EQ(tasks.TaskCount(), 0);
    // With no task held even index 0 is out of range, and the lookup throws instead of giving back
    // a default task.
    EXPECT_THROW(tasks.Task(0), std::out_of_range);

    ASSERT_TRUE(dialogue.AppendSendString("admin"));
    // The address differs from that of the refused attempts, so the check on index 0 shows that
    // nothing of them was kept.
    EXPECT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.2"), dialogue), ConfirmOutcome::Confirmed);

    EXPECT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.Task(0).TargetIp, "10.0.0.2");
    EXPECT_EQ(tasks.Dialogue(0).ExpectStrings[0], "login:");
    EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "admin");
}

TEST(TaskModelTest, DefiningTheNextTaskLeavesConfirmedDialoguesAlone)
{
    TaskModel tasks;
    DialogueDraft draft{tasks};
    RecordOneLine(draft, "login:", "admin");
    ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), *draft.DialogueBeingDefined()), ConfirmOutcome::Confirmed);
    // Confirming leaves the dialogue in the draft, where it can still be changed. If the table
    // shared it instead of holding a copy, this append would raise the confirmed dialogue's
    // ExpectCount from 1 to 2.
    ASSERT_TRUE(draft.DialogueBeingDefined()->AppendExpectString("#"));
    RecordOneLine(draft, "Username:", "operator");
    draft.NewDialogue();
    // Recording over, beginning anew and dropping are three further ways to disturb a shared
    // dialogue. After the drop the draft has a null pointer again and isn't ready.
    draft.DropDialogue();

    EXPECT_EQ(draft.DialogueBeingDefined(), nullptr);
    EXPECT_FALSE(draft.DialogueReady());
    EXPECT_EQ(tasks.Dialogue(0).ExpectCount, 1);
    EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "admin");
}

TEST(TaskModelTest, AHundredAndFirstTaskIsRefusedAndChangesNothing)
{
    TaskModel tasks;
    for (int i = 0; i < TaskModel::Capacity; ++i) {
        // Index i gets the address ending in i + 1, so the last one, at index 99, is 10.0.0.100.
        // An expect string of one space is enough for the dialogue to be accepted.
        ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0." + QByteArray::number(i + 1)), OneLine(" ", "show run")),
                  ConfirmOutcome::Confirmed);
    }

    DialogueDraft draft{tasks};
    // Outside an edit the draft needs a free slot before it gives out a dialogue, so a full table
    // already stops a new task here.
    EXPECT_EQ(draft.NewDialogue(), nullptr);
    EXPECT_EQ(draft.DialogueBeingDefined(), nullptr);
    EXPECT_FALSE(draft.DialogueReady());
    // ConfirmTask checks for room by itself, because a dialogue need not come from a draft, as
    // this one doesn't.
    EXPECT_EQ(tasks.ConfirmTask(TaskFor("10.0.1.1"), OneLine(" ", "show run")), ConfirmOutcome::TableFull);

    EXPECT_EQ(tasks.TaskCount(), TaskModel::Capacity);
    EXPECT_EQ(tasks.Task(TaskModel::Capacity - 1).TargetIp, "10.0.0.100");
    EXPECT_THROW(tasks.Task(TaskModel::Capacity), std::out_of_range);
}

TEST(TaskModelTest, ATaskBeingEditedHasItsDialogueEvenInAFullTable)
{
    TaskModel tasks;
    for (int i = 0; i < TaskModel::Capacity; ++i)
        ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0." + QByteArray::number(i + 1)),
                                    OneLine("login:", "user" + QByteArray::number(i + 1))),
                  ConfirmOutcome::Confirmed);
    DialogueDraft draft{tasks};

    // An edited task already has its slot, so a full table doesn't matter. Index 41 is the 42nd
    // task, hence "user42" below.
    draft.BeginEdit(41);
    ASSERT_NE(draft.DialogueBeingDefined(), nullptr);
    EXPECT_EQ(draft.DialogueBeingDefined()->SendStrings[0], "user42");
    EXPECT_TRUE(draft.DialogueReady());
    // NewDialogue is called inside this helper and must succeed although the table is full,
    // because the edit is still going on.
    RecordOneLine(draft, "Username:", "operator");
    ASSERT_EQ(tasks.ReplaceTask(41, TaskFor("10.0.1.1"), *draft.DialogueBeingDefined()), ConfirmOutcome::Confirmed);
    EXPECT_EQ(tasks.Dialogue(41).SendStrings[0], "operator");

    // Ending the edit drops the dialogue and also the exemption from the check for room.
    draft.EndEdit();
    EXPECT_EQ(draft.DialogueBeingDefined(), nullptr);
    EXPECT_EQ(draft.NewDialogue(), nullptr) << "a new task finds the table full again";
}

TEST(TaskModelTest, ScheduleTimersTickWithTheirTaskIndexUntilStopped)
{
    TaskModel tasks;
    for (const QByteArray target : {"10.0.0.1", "10.0.0.2"}) {
        ASSERT_EQ(tasks.ConfirmTask(TaskFor(target), OneLine(" ", "show run")), ConfirmOutcome::Confirmed);
    }
    ASSERT_TRUE(tasks.TaskTimerActive(0));
    ASSERT_TRUE(tasks.TaskTimerActive(1));

    // The spy records only what is emitted after it is attached. Each signal is kept as a list of
    // its arguments, the task index being the first.
    QSignalSpy ticks(&tasks, &TaskModel::ScheduleTimerFired);
    const auto ticked = [&ticks](int index) {
        return std::any_of(ticks.begin(), ticks.end(), [index](const QList<QVariant> &tick) {
            return tick.at(0).toInt() == index;
        });
    };
    // qWaitFor keeps processing events while it waits, which the timers need in order to fire. It
    // returns as soon as both indexes have been seen, so the 10000 ms are spent only when a tick
    // is missing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked(0) && ticked(1); }, 10'000));

    tasks.EndSchedule(0, ScheduleEnd::Canceled);
    EXPECT_FALSE(tasks.TaskTimerActive(0));
    EXPECT_TRUE(tasks.TaskTimerActive(1));
    // Without clearing, ticked(0) would still find the ticks task 0 made before it was canceled.
    ticks.clear();
    // Two ticks of the running timer: a tick of the stopped one would have come between them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 2; }, 10'000));
    EXPECT_FALSE(ticked(0));
}

// The ends are applied in order to a newly confirmed task. An empty list leaves the state
// confirmation gave it: NotStarted for a one-shot task, Waiting for a looping one.
struct ScheduleCase {
    const char *name;
    bool loop;
    std::vector<ScheduleEnd> ends;
    TaskState state;
};

void PrintTo(const ScheduleCase &c, std::ostream *out)
{
    *out << c.name;
}

class ScheduleStates : public ::testing::TestWithParam<ScheduleCase> {};

// The first end settles the state, with one exception: RunFailed after LastRunStarted turns
// Finished into Failed. The same RunFailed after Canceled changes nothing, nor does Canceled after
// Failed, Finished or StartPassed.
TEST_P(ScheduleStates, EndOnceAndOnlyAFailedLastRunOverridesAnEnd)
{
    const ScheduleCase &c = GetParam();
    TaskModel tasks;
    ATTask task = TaskFor("10.0.0.1");
    task.LoopEnabled = c.loop;
    ASSERT_EQ(tasks.ConfirmTask(task, OneLine(" ", "show run")), ConfirmOutcome::Confirmed);
    for (const ScheduleEnd end : c.ends)
        tasks.EndSchedule(0, end);

    EXPECT_EQ(tasks.State(0), c.state);
    // The timer must live exactly as long as a run can still start. Finished, Failed, Canceled and
    // StartPassed all have to stop it; Running can't come up, as no run is begun here.
    const bool canStart = c.state == TaskState::NotStarted || c.state == TaskState::Waiting;
    EXPECT_EQ(tasks.TaskTimerActive(0), canStart);
}

INSTANTIATE_TEST_SUITE_P(
    TaskModel, ScheduleStates,
    ::testing::Values(
        ScheduleCase{"OneShotBeforeItsStart", false, {}, TaskState::NotStarted},
        ScheduleCase{"LoopingBetweenRuns", true, {}, TaskState::Waiting},
        ScheduleCase{"OneShotHasRun", false, {ScheduleEnd::LastRunStarted}, TaskState::Finished},
        ScheduleCase{"OneShotWhoseRunFailed", false, {ScheduleEnd::LastRunStarted, ScheduleEnd::RunFailed},
                     TaskState::Failed},
        ScheduleCase{"LoopingWhoseRunFailed", true, {ScheduleEnd::RunFailed}, TaskState::Failed},
        ScheduleCase{"CanceledThenItsLastRunFailed", true, {ScheduleEnd::Canceled, ScheduleEnd::RunFailed},
                     TaskState::Canceled},
        ScheduleCase{"FailedThenTheProgramCloses", true, {ScheduleEnd::RunFailed, ScheduleEnd::Canceled},
                     TaskState::Failed},
        ScheduleCase{"FinishedThenTheProgramCloses", false, {ScheduleEnd::LastRunStarted, ScheduleEnd::Canceled},
                     TaskState::Finished},
        ScheduleCase{"OneShotCanceled", false, {ScheduleEnd::Canceled}, TaskState::Canceled},
        ScheduleCase{"StartPassedAtConfirm", true, {ScheduleEnd::StartPassed, ScheduleEnd::Canceled},
                     TaskState::StartPassed}),
    [](const auto &info) { return std::string(info.param.name); });

// One way a run of task 0 can be under way, and its end.
struct RunUnderWay {
    const char *name;
    // Both functions are handed the model, since the tests create a new one inside their loops,
    // after this table has been set up.
    std::function<void(TaskModel &)> begin;
    std::function<void(TaskModel &)> end;
};

TEST(TaskModelTest, ARunUnderWayShowsRunningWhateverTheScheduleSays)
{
    const RunUnderWay runs[] = {
        {"scheduler's run thread", [](TaskModel &t) { t.RunThreadStarted(0); }, [](TaskModel &t) { t.RunThreadEnded(0); }},
    };
    const struct {
        const char *name;
        // Empty means that the schedule isn't ended during the run, so the state from before the
        // run has to come back.
        std::optional<ScheduleEnd> end;
        TaskState afterwards;
    } schedules[] = {
        {"going on", std::nullopt, TaskState::NotStarted},
        {"last run started", ScheduleEnd::LastRunStarted, TaskState::Finished},
        {"canceled", ScheduleEnd::Canceled, TaskState::Canceled},
    };
    for (const RunUnderWay &run : runs) {
        for (const auto &[name, end, afterwards] : schedules) {
            SCOPED_TRACE(std::string(run.name) + ", schedule " + name);
            TaskModel tasks;
            ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), OneLine(" ", "show run")), ConfirmOutcome::Confirmed);
            // The schedule ends while the run is under way, and its state stays hidden until the
            // run is over. With LastRunStarted, State gives Running first and Finished only after
            // RunThreadEnded.
            run.begin(tasks);
            if (end)
                tasks.EndSchedule(0, *end);
            EXPECT_EQ(tasks.State(0), TaskState::Running);
            run.end(tasks);
            EXPECT_EQ(tasks.State(0), afterwards);
        }
    }
}

// What the user can do to a confirmed task through the monitor, and the
// state a run under way must find untouched.
TEST(TaskModelTest, ARunningTaskIsNeitherReplacedNorDeleted)
{
    const RunUnderWay runs[] = {
        {"scheduler's run thread", [](TaskModel &t) { t.RunThreadStarted(0); }, [](TaskModel &t) { t.RunThreadEnded(0); }},
    };
    for (const RunUnderWay &run : runs) {
        SCOPED_TRACE(run.name);
        TaskModel tasks;
        DialogueDraft draft{tasks};
        ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), OneLine("login:", "admin")), ConfirmOutcome::Confirmed);
        tasks.SetTaskFile(0, QStringLiteral("/tmp/Tasks/10.0.0.1.task"));
        run.begin(tasks);
        // Editing may begin and go on during a run, because it touches only the draft; it is
        // handing the result to the table that is refused.
        draft.BeginEdit(0);
        RecordOneLine(draft, "Username:", "operator");

        EXPECT_EQ(tasks.ReplaceTask(0, TaskFor("10.0.0.2"), *draft.DialogueBeingDefined()), ConfirmOutcome::Running);
        EXPECT_FALSE(tasks.DeleteTask(0));

        // Address, dialogue and file are checked one by one, since a refusal that came too late
        // could have changed some of them already.
        EXPECT_EQ(tasks.Task(0).TargetIp, "10.0.0.1");
        EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "admin");
        EXPECT_EQ(tasks.TaskFile(0), QStringLiteral("/tmp/Tasks/10.0.0.1.task"));
        EXPECT_TRUE(draft.DialogueReady()) << "the edited dialogue waits for the run to end";
        run.end(tasks);
    }
}

TEST(TaskModelTest, AReplacedTaskKeepsItsSlotAndFileAndIsScheduledAnew)
{
    TaskModel tasks;
    ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), OneLine("login:", "admin")), ConfirmOutcome::Confirmed);
    tasks.SetTaskFile(0, QStringLiteral("/tmp/Tasks/10.0.0.1.task"));
    // Canceling first gives the replacement something to undo: Waiting and an active timer at the
    // end can then come only from a new schedule.
    tasks.EndSchedule(0, ScheduleEnd::Canceled);
    // Attached after the first confirmation so that its signal isn't counted. The single signal
    // expected below belongs to the accepted replacement; the refused one must not send any.
    QSignalSpy confirmed(&tasks, &TaskModel::TaskConfirmed);

    EXPECT_EQ(tasks.ReplaceTask(0, TaskFor("10.0.0.2"), ATCommand{}), ConfirmOutcome::NoDialogue);
    ATTask looping = TaskFor("10.0.0.2");
    looping.LoopEnabled = true;
    ASSERT_EQ(tasks.ReplaceTask(0, looping, OneLine("Username:", "operator")), ConfirmOutcome::Confirmed);

    EXPECT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.Task(0).TargetIp, "10.0.0.2");
    EXPECT_EQ(tasks.Dialogue(0).SendStrings[0], "operator");
    EXPECT_EQ(tasks.TaskFile(0), QStringLiteral("/tmp/Tasks/10.0.0.1.task"));
    EXPECT_EQ(tasks.State(0), TaskState::Waiting);
    EXPECT_TRUE(tasks.TaskTimerActive(0));
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.at(0).at(0).toInt(), 0);
}

TEST(TaskModelTest, ADeletedTaskIsGoneAndItsSlotTakesTheNextTaskEvenInAFullTable)
{
    TaskModel tasks;
    for (int i = 0; i < TaskModel::Capacity; ++i) {
        ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0." + QByteArray::number(i + 1)), OneLine(" ", "show run")),
                  ConfirmOutcome::Confirmed);
    }
    tasks.SetTaskFile(41, QStringLiteral("/tmp/Tasks/10.0.0.42.task"));

    // Deleting leaves a gap and moves nothing up: afterwards index 41 is free while index 42 still
    // holds its task, so indexes kept elsewhere stay valid.
    ASSERT_TRUE(tasks.DeleteTask(41));

    EXPECT_FALSE(tasks.Holds(41));
    EXPECT_EQ(tasks.HeldCount(), TaskModel::Capacity - 1);
    EXPECT_THROW(tasks.Task(41), std::out_of_range);
    EXPECT_THROW(tasks.State(41), std::out_of_range);
    EXPECT_TRUE(tasks.Holds(42));

    DialogueDraft draft{tasks};
    // The free slot makes NewDialogue work again, which gave null while the table was full.
    RecordOneLine(draft, "login:", "admin");
    // ConfirmTask reports the slot it chose through its optional last argument; -1 can't be
    // mistaken for one.
    int index = -1;
    ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.1.1"), *draft.DialogueBeingDefined(), &index), ConfirmOutcome::Confirmed);
    EXPECT_EQ(index, 41);
    EXPECT_EQ(tasks.Task(41).TargetIp, "10.0.1.1");
    EXPECT_TRUE(tasks.TaskFile(41).isEmpty()) << "the deleted task's file is not the new one's";
    EXPECT_EQ(tasks.TaskCount(), TaskModel::Capacity);
    // With the draft emptied, a null from NewDialogue shows that the gap at 41 has been used up.
    draft.DropDialogue();
    EXPECT_EQ(draft.NewDialogue(), nullptr) << "full again";
}

TEST(TaskModelTest, ARunsCopyOfATaskStaysAsItWasTakenWhileTheTableMovesOn)
{
    TaskModel tasks;
    ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.1"), OneLine("login:", "admin")), ConfirmOutcome::Confirmed);
    int index = -1;
    ASSERT_EQ(tasks.ConfirmTask(TaskFor("10.0.0.2"), OneLine("Username:", "operator"), &index),
              ConfirmOutcome::Confirmed);
    tasks.SetTaskFile(index, QStringLiteral("/tmp/Tasks/10.0.0.2.task"));

    // Taken before the next two calls change the start and the file in the table, so that any link
    // back to the table would show in the copy.
    const TaskSpec spec = tasks.Spec(index);
    tasks.SetNextStart(index, QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    tasks.SetTaskFile(index, QString());

    EXPECT_EQ(spec.taskNumber, 2) << "numbered from 1, as the monitor counts";
    EXPECT_EQ(spec.task.TargetIp, "10.0.0.2");
    // Proves that the table really did change; otherwise the empty start date in the copy would
    // say nothing.
    ASSERT_EQ(tasks.Task(index).StartDate, "2027-01-02");
    EXPECT_TRUE(spec.task.StartDate.isEmpty()) << "the table's next start is not the run's";
    EXPECT_EQ(spec.dialogue.ExpectStrings[0], "Username:");
    EXPECT_EQ(spec.dialogue.SendStrings[0], "operator");
    EXPECT_EQ(spec.taskFile, QStringLiteral("/tmp/Tasks/10.0.0.2.task"));
    // Two tasks are held, at 0 and 1, so 2 is the first index without one.
    EXPECT_THROW(tasks.Spec(2), std::out_of_range) << "no task confirmed there";
}

}  // namespace
