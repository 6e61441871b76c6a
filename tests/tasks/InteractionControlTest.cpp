// The interaction capture page: what each sequence of keys and buttons records.
#include "UiCapture.h"

#include "tasks/model/TaskModel.h"
#include "tasks/ui/DefParaForm.h"
#include "tasks/ui/InteractionControl.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// Failures show texts as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// These texts are compared with the whole content of the field, so a change of wording on the page
// has to be repeated here.
const QString Start = QStringLiteral("Interaction mode begins. Please follow the prompts to input commands.");
const QString Question = QStringLiteral("Is interaction mode ended? yes or no :>");
const QString Ended = QStringLiteral("Interaction mode is ended.");
const QString DialogueFull = QStringLiteral(
    "A dialogue holds at most 100 expect strings: this one is not stored. Press \"C\" or \"I\" to record again.");

// The prompt ends at ":>" with no blank after it. A blank that follows in an expected line is
// therefore part of the answer: Expect(1) + " " shows the answer " ".
QString Expect(int line)
{
    return QStringLiteral("Expect string of line %1 :>").arg(line);
}

QString Send(int line)
{
    return QStringLiteral("Send string of line %1 :>").arg(line);
}

// The field after "D" built a dialogue of Command1 "show run" alone.
const QStringList ShownDefaults{Start, Expect(1) + " ", Send(1) + "show run", Question + "yes", Ended};

// One step of the user: a button, or keys typed into the field ('\r' Enter, '\b' Backspace).
struct Step {
    // PressI and PressC ignore the text.
    enum Kind { PressI, PressC, DefaultsWithCommand1, Keys } kind;
    std::string text;  // the keys, or the text of Command1
};

const Step I{Step::PressI, {}};
const Step C{Step::PressC, {}};

Step Type(std::string keys)
{
    return {Step::Keys, std::move(keys)};
}

Step DefaultsWith(std::string command1)
{
    return {Step::DefaultsWithCommand1, std::move(command1)};
}

// What a case types and the whole state it must leave: the stored strings, the text of the field,
// whether the field is enabled, and the messages. The expect strings may outnumber the send
// strings by one when the keys stop in the middle of a line.
struct CaptureCase {
    std::string name;
    std::vector<Step> steps;
    QList<QByteArray> expects;
    QList<QByteArray> sends;
    QStringList lines;  // the whole text of the field
    bool fieldEnabled;
    QStringList messages;
};

void PrintTo(const CaptureCase &c, std::ostream *out)
{
    *out << c.name;
}

// A hundred full lines answered "no", then a 101st expect string.
CaptureCase HundredAndFirstExpectString()
{
    // The keys and the expected results are built in the same loop so that they cannot drift
    // apart.
    CaptureCase c{"HundredAndFirstExpectStringIsRefused", {I}, {}, {}, {Start}, true, {DialogueFull}};
    std::string keys;
    for (int line = 1; line <= 100; ++line) {
        const std::string number = std::to_string(line);
        keys += "e" + number + "\rs" + number + "\rno\r";
        c.expects << QByteArray("e") + number.c_str();
        c.sends << QByteArray("s") + number.c_str();
        c.lines << Expect(line) + "e" + number.c_str() << Send(line) + "s" + number.c_str() << Question + "no";
    }
    // The refused string stays on the screen after its prompt, without a send prompt below it, and
    // is missing from the stored strings. The field then has 1 + 100 * 3 + 1 = 302 lines.
    c.steps.push_back(Type(keys + "e101\r"));
    c.lines << Expect(101) + "e101";
    return c;
}

// Drives the real page by mouse and keys and reads the result back from its draft and its field.
// The page is declared last, as it takes the task model.
class InteractionControlTest : public ::testing::Test {
protected:
    InteractionControlTest() { page.show(); }

    // Plays one step. Nothing is checked here; the tests compare the state after the last step.
    void run(const Step &step)
    {
        switch (step.kind) {
        case Step::PressI:
            QTest::mouseClick(page.IBtn, Qt::LeftButton);
            break;
        case Step::PressC:
            QTest::mouseClick(page.CBtn, Qt::LeftButton);
            break;
        case Step::DefaultsWithCommand1:
            // Queued before the click, because the dialog is modal and the click returns only when
            // it has closed. The answer plays the user inside the dialog; the text is copied into
            // the lambda, so it does not depend on the step.
            modal.answers.push_back([command1 = QString::fromStdString(step.text)](QDialog &dialog) {
                // The cast is unchecked and relies on "D" opening this dialog and no other, which
                // DShowsDefaultParametersModally confirms by class name.
                auto &form = static_cast<TDefParaForm &>(dialog);
                form.Command1->setText(command1);
                form.Ok->click();
                return dialog.result();
            });
            QTest::mouseClick(page.DBtn, Qt::LeftButton);
            break;
        case Step::Keys:
            type(step.text);
            break;
        }
    }

    // Enter and Backspace are sent as keys, the rest as characters. A byte is taken as Latin-1, so
    // a UTF-8 text beyond ASCII would arrive as several wrong characters.
    void type(const std::string &keys)
    {
        for (const char key : keys) {
            if (key == '\r')
                QTest::keyClick(page.IntCtl, Qt::Key_Return);
            else if (key == '\b')
                QTest::keyClick(page.IntCtl, Qt::Key_Backspace);
            else
                QTest::keyClicks(page.IntCtl, QString(QLatin1Char(key)));
        }
    }

    // An empty field gives a list with one empty line, not an empty list; tests for an empty field
    // look at its text instead.
    QStringList lines() const { return page.IntCtl->toPlainText().split(QLatin1Char('\n')); }

    // The strings of the dialogue being defined; none when there is no dialogue.
    QList<QByteArray> expects()
    {
        // The array can have more places than the dialogue has lines, so only the first
        // ExpectCount entries are copied.
        const ATCommand *dialogue = page.Draft().DialogueBeingDefined();
        return dialogue ? QList<QByteArray>(dialogue->ExpectStrings.begin(),
                                            dialogue->ExpectStrings.begin() + dialogue->ExpectCount)
                        : QList<QByteArray>();
    }
    // Read separately from the expect strings, as the two counts differ within a line: after "a"
    // and Enter there is one expect string and no send string.
    QList<QByteArray> sends()
    {
        const ATCommand *dialogue = page.Draft().DialogueBeingDefined();
        return dialogue ? QList<QByteArray>(dialogue->SendStrings.begin(),
                                            dialogue->SendStrings.begin() + dialogue->SendCount)
                        : QList<QByteArray>();
    }

    MessageCapture captured;
    ModalAnswers modal;
    TaskModel tasks;
    InteractionControl page{tasks};
};

class CaptureCases : public InteractionControlTest, public ::testing::WithParamInterface<CaptureCase> {};

// The state is compared only once all steps are played, so a case that is to pin a state on the
// way has to stop there.
TEST_P(CaptureCases, RecordTheirDialogue)
{
    const CaptureCase &c = GetParam();
    for (const Step &step : c.steps)
        run(step);

    EXPECT_EQ(expects(), c.expects);
    EXPECT_EQ(sends(), c.sends);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(page.IntCtl->isEnabled(), c.fieldEnabled);
    EXPECT_EQ(captured.messages, c.messages);
}

// Only "yes", "Yes" and "YES" end the recording. "Y", "yEs" and "yes " open the next line, while
// an empty answer repeats its prompt. In the answer "R1:>" the prompt end occurs a second time,
// and it is the first one that divides prompt from answer. Backspace stops at the prompt: "ab",
// three times Backspace and "c" leave "c". "C" restarts a running recording, but does nothing once
// the field is disabled or shows the defaults; "I" starts anew after the defaults.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CaptureCases,
    ::testing::Values(
        CaptureCase{"YesEnds", {I, Type("login:\radmin\ryes\r")}, {"login:"}, {"admin"},
                    {Start, Expect(1) + "login:", Send(1) + "admin", Question + "yes", Ended}, false, {}},
        CaptureCase{"CapitalisedYesEnds", {I, Type("a\rb\rYes\r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "Yes", Ended}, false, {}},
        CaptureCase{"CapitalYesEnds", {I, Type("a\rb\rYES\r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "YES", Ended}, false, {}},
        CaptureCase{"YesWithATrailingBlankOpensTheNextLine", {I, Type("a\rb\ryes \r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "yes ", Expect(2)}, true, {}},
        CaptureCase{"SingleYOpensTheNextLine", {I, Type("a\rb\rY\r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "Y", Expect(2)}, true, {}},
        CaptureCase{"OtherCapitalsOpenTheNextLine", {I, Type("a\rb\ryEs\r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "yEs", Expect(2)}, true, {}},
        CaptureCase{"NoLeadsToASecondLine",
                    {I, Type("Username:\radmin\rno\rPassword:\rsecret\ryes\r")},
                    {"Username:", "Password:"},
                    {"admin", "secret"},
                    {Start, Expect(1) + "Username:", Send(1) + "admin", Question + "no", Expect(2) + "Password:",
                     Send(2) + "secret", Question + "yes", Ended},
                    false,
                    {}},
        CaptureCase{"EmptyAnswersRepeatTheirPrompt", {I, Type("\ra\r\rb\r\ryes\r")}, {"a"}, {"b"},
                    {Start, Expect(1), Expect(1) + "a", Send(1), Send(1) + "b", Question, Question + "yes", Ended},
                    false, {}},
        CaptureCase{"TrailingBlanksAreKept", {I, Type("R1# \r show run \r")}, {"R1# "}, {" show run "},
                    {Start, Expect(1) + "R1# ", Send(1) + " show run ", Question}, true, {}},
        CaptureCase{"SingleBlankIsTheWildcard", {I, Type(" \rterminal length 0\r")}, {" "}, {"terminal length 0"},
                    {Start, Expect(1) + " ", Send(1) + "terminal length 0", Question}, true, {}},
        CaptureCase{"AnswerIsAllAfterTheFirstPromptEnd", {I, Type("R1:>\r")}, {"R1:>"}, {},
                    {Start, Expect(1) + "R1:>", Send(1)}, true, {}},
        CaptureCase{"BackspaceNeverShortensThePrompt", {I, Type("\b\bab\b\b\bc\r")}, {"c"}, {},
                    {Start, Expect(1) + "c", Send(1)}, true, {}},
        CaptureCase{"DefaultsReplaceARecordingAndShowTheirDialogue",
                    {I, Type("a\rb\ryes\r"), DefaultsWith("show run")},
                    {" "},
                    {"show run"},
                    ShownDefaults,
                    true,
                    {}},
        CaptureCase{"DefaultsEndARunningRecordingAndTheFieldTakesNoMoreKeys",
                    {I, Type("a\r"), DefaultsWith("show run"), Type("x\r")},
                    {" "},
                    {"show run"},
                    ShownDefaults,
                    true,
                    {}},
        CaptureCase{"CDoesNothingOnceTheDefaultsAreShown", {DefaultsWith("show run"), C}, {" "}, {"show run"},
                    ShownDefaults, true, {}},
        CaptureCase{"IReplacesTheDefaults", {DefaultsWith("show run"), I, Type("a\rb\r")}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question}, true, {}},
        CaptureCase{"CStartsARunningRecordingAgain", {I, Type("a\rb\rno\rc\r"), C, Type("d\r")}, {"d"}, {},
                    {Start, Expect(1) + "d", Send(1)}, true, {}},
        CaptureCase{"CDoesNothingOnceTheFieldIsDisabled", {I, Type("a\rb\ryes\r"), C}, {"a"}, {"b"},
                    {Start, Expect(1) + "a", Send(1) + "b", Question + "yes", Ended}, false, {}},
        HundredAndFirstExpectString()),
    [](const auto &info) { return info.param.name; });

TEST_F(InteractionControlTest, StartsEmptyAndDisabled)
{
    EXPECT_EQ(page.title(), "Interaction Control");
    EXPECT_FALSE(page.IntCtl->isEnabled());
    EXPECT_TRUE(page.IntCtl->toPlainText().isEmpty());
    EXPECT_EQ(page.IBtn->text(), "I");
    EXPECT_EQ(page.CBtn->text(), "C");
    EXPECT_EQ(page.DBtn->text(), "D");
}

TEST_F(InteractionControlTest, RefusedExpectStringStaysRefusedUntilCStartsAgain)
{
    // The loop's reference binds to a member of the temporary case, which keeps the whole case
    // alive until the loop ends.
    for (const Step &step : HundredAndFirstExpectString().steps)
        run(step);
    // "e101" still stands after its prompt, so Enter alone hands it in again and brings the same
    // message a second time.
    type("\r");
    EXPECT_EQ(captured.messages, (QStringList{DialogueFull, DialogueFull}));
    EXPECT_EQ(lines().back(), Expect(101) + "e101");

    run(C);
    type("x\r");
    EXPECT_EQ(expects(), QList<QByteArray>{"x"});
    EXPECT_EQ(lines(), (QStringList{Start, Expect(1) + "x", Send(1)}));
}

// The answer is taken from the field's text, so an edit elsewhere in it would alter prompts or
// answers already given.
TEST_F(InteractionControlTest, OnlyTheRecordingWritesIntoTheField)
{
    run(I);
    type("ab");
    QApplication::clipboard()->setText("pasted\nlines");
    // The cursor is sent to the start first, so that Delete or Paste would hit the opening line if
    // it took effect. Undo comes last, when it could take back the typed "ab". As none of them
    // acts, the "c" still lands behind "ab".
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::MoveToStartOfDocument, QKeySequence::Delete, QKeySequence::Paste, QKeySequence::SelectAll,
          QKeySequence::Cut, QKeySequence::Undo})
        QTest::keySequence(page.IntCtl, QKeySequence(edit));
    type("c\r");

    EXPECT_EQ(expects(), QList<QByteArray>{"abc"});
    EXPECT_EQ(lines(), (QStringList{Start, Expect(1) + "abc", Send(1)}));
}

TEST_F(InteractionControlTest, IStartsWithTheFocusInTheField)
{
    page.activateWindow();
    // The focus starts on the button, so finding it in the field shows that "I" moved it. Only a
    // widget of the active window has the focus, hence the activation before and the wait of up to
    // five seconds.
    page.IBtn->setFocus();
    run(I);
    EXPECT_TRUE(QTest::qWaitFor([this] { return page.IntCtl->hasFocus(); }, 5'000));
}

TEST_F(InteractionControlTest, DShowsDefaultParametersModally)
{
    run(I);
    QTest::mouseClick(page.DBtn, Qt::LeftButton);
    EXPECT_EQ(modal.shown, QStringList{"TDefParaForm"});
    type("a\r");
    EXPECT_EQ(expects(), QList<QByteArray>{"a"}) << "a cancelled dialog leaves the recording running";
}

TEST_F(InteractionControlTest, DefaultsShowWhatTheTaskWillSendWithThePasswordsMasked)
{
    // Three of the eight fields stay empty and give no line, so the dialogue has five lines.
    modal.answers.push_back([](QDialog &dialog) {
        auto &form = static_cast<TDefParaForm &>(dialog);
        form.UserName->setText("admin");
        form.Password->setText("s3cret");
        form.UpCommand->setText("enable");
        form.PriPwd->setText("en4ble");
        form.Command1->setText("show running-config");
        form.Ok->click();
        return dialog.result();
    });
    QTest::mouseClick(page.DBtn, Qt::LeftButton);

    // Both passwords have six characters and show as six stars; the user name and the commands
    // stay readable.
    const QStringList sent{"admin", "******", "enable", "******", "show running-config"};
    QStringList shown{Start};
    for (int line = 1; line <= sent.size(); ++line)
        shown << Expect(line) + " " << Send(line) + sent[line - 1] << Question + (line == sent.size() ? "yes" : "no");
    shown << Ended;
    EXPECT_EQ(lines(), shown);
    EXPECT_TRUE(page.IntCtl->isReadOnly());
    // The draft keeps the real passwords, since these strings are what the task will send.
    EXPECT_EQ(sends(), (QList<QByteArray>{"admin", "s3cret", "enable", "en4ble", "show running-config"}))
        << "masked on the screen only";
    EXPECT_FALSE(page.IntCtl->toPlainText().contains("s3cret"));
}

// A dialogue shown again (a task being edited) masks the answers to password
// prompts however they were recorded.
TEST_F(InteractionControlTest, AShownDialogueMasksTheAnswersToPasswordPrompts)
{
    // The expect string decides, whatever its case: "PASSCODE" and "Enable Secret:" mask their
    // answers as "Password:" does, while "enable" after "R1>" stays readable. The mask has one
    // star per character, so "top" becomes "***".
    ATCommand dialogue;
    const struct {
        QByteArray expect;
        QByteArray send;
        QString shown;
    } recorded[] = {
        {"Username:", "admin", "admin"},
        {"Password:", "s3cret", "******"},
        {"R1>", "enable", "enable"},
        {"Enable Secret:", "top", "***"},
        {"PASSCODE", "1234", "****"},
        {"R1#", "show run", "show run"},
    };
    for (const auto &line : recorded)
        ASSERT_TRUE(dialogue.AppendExpectString(line.expect) && dialogue.AppendSendString(line.send));

    page.ShowDialogue(dialogue);

    // contains compares whole lines, so an unmasked answer or a mask of the wrong length fails.
    for (int line = 0; line < static_cast<int>(std::size(recorded)); ++line)
        EXPECT_TRUE(lines().contains(Send(line + 1) + recorded[line].shown)) << recorded[line].expect.constData();
}

TEST_F(InteractionControlTest, KeysAfterTheTaskWasConfirmedStoreNothing)
{
    run(I);
    type("login:\radmin\r");
    ASSERT_EQ(tasks.ConfirmTask(ATTask{}, *page.Draft().DialogueBeingDefined()), ConfirmOutcome::Confirmed);
    // As the wizard does once the table holds the dialogue.
    page.Draft().DropDialogue();
    type("no\rUsername:\r");

    EXPECT_EQ(captured.messages, QStringList{"No dialogue of this task is being recorded: press \"I\" to record one or "
                                             "\"D\" to build one."});
    EXPECT_EQ(lines().back(), Expect(2) + "Username:");
    // The confirmed task keeps the one line it had, so later keys do not reach into the table.
    EXPECT_EQ(tasks.Dialogue(0).ExpectCount, 1);
    EXPECT_EQ(page.Draft().DialogueBeingDefined(), nullptr);
}

TEST_F(InteractionControlTest, AFullTaskTableStartsNoRecording)
{
    // Fills the table to its last slot; the asserts stop the test at the first task refused, since
    // a table with a free slot would prove nothing.
    for (int i = 0; i < TaskModel::Capacity; ++i) {
        ATCommand filled;
        ASSERT_TRUE(filled.AppendExpectString(" ") && filled.AppendSendString("show run"));
        ASSERT_EQ(tasks.ConfirmTask(ATTask{}, filled), ConfirmOutcome::Confirmed);
    }
    run(I);
    EXPECT_EQ(captured.messages, QStringList{TaskTableFullText()});
    EXPECT_FALSE(page.IntCtl->isEnabled());
    EXPECT_TRUE(page.IntCtl->toPlainText().isEmpty());
}

}  // namespace
