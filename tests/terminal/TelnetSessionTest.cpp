// A Telnet session in the pane as the user meets it: what may replace the
// pane's text while it runs, paste, passwords, Disconnect and the device's end.
#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"
#include "TelnetWindows.h"
#include "confdb/ui/SaveDialogForm.h"
#include "workspace/FindDialog.h"
#include "confdb/DefaultDatabase.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>

#include <functional>
#include <string>

using namespace telnet;
using Device = ScriptedTelnetDevice;

namespace {

// The device's offer to do the echoing. Once it is agreed, the client ends lines with "\r";
// towards a device that never offers, it uses "\r\n", as the rows of TelnetLogin show.
const QByteArray WillEcho = Bytes({Iac, Will, OptionEcho});
// The client's consent to WillEcho. It reaches the device ahead of anything typed, so the helpers
// below wait for it and then cut it off.
const QByteArray DoEcho = Bytes({Iac, Do, OptionEcho});

// Adds scripted answers to the program's questions and file choosers. Tests queue the answers
// before the action that asks, then check what was asked.
class TelnetSession : public TelnetWindowsTest {
protected:
    // Connects and waits for the prompt and for the echo agreement, if any.
    void connectAndSee(Device &device, const QString &prompt, const QByteArray &answers = {})
    {
        // The ASSERTs below leave only this helper when they fail, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        connectTo("127.0.0.1");
        ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith(prompt); }))
            << pane().configurationText().toStdString();
        // With the default empty answers this holds at once. With DoEcho it keeps typing from
        // starting before the agreement, on which the line end depends.
        ASSERT_TRUE(eventually([&] { return device.received(0).startsWith(answers); }));
    }
    // What the device received after the option answers.
    static QByteArray typedAt(const Device &device, const QByteArray &answers = DoEcho)
    {
        // Relies on the answers having arrived first, as connectAndSee ensures. DoEcho is three
        // bytes, so DoEcho followed by "exit\r" gives "exit\r"; if nothing was typed the result is
        // empty.
        return device.received(0).mid(answers.size());
    }
    QString status() const { return windows.MainForm->statusBar()->currentMessage(); }

    // Each queued function answers one question, in order, by returning the index of a button:
    // with "&No" and "&Yes" offered, 0 is No and 1 is Yes.
    QuestionAnswers questions;
    ScriptedChoosers choosers;
};

struct ReplacingCommand {
    const char *name;
    // Takes the main window as an argument because the table is built before any test has created
    // one.
    std::function<void(TMainForm &)> run;
};

void PrintTo(const ReplacingCommand &c, std::ostream *out)
{
    *out << c.name;
}

class CommandsThatReplaceTheText : public TelnetSession, public ::testing::WithParamInterface<ReplacingCommand> {};

TEST_P(CommandsThatReplaceTheText, AskFirstAndNoKeepsTheSession)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    // This file is not created. It is queued so that a command wrongly getting as far as the
    // chooser would have an answer, and the chooser's title would then be recorded.
    choosers.files.push_back(programFolder.filePath("never-opened.txt"));
    questions.answers.push_back([](const QStringList &) { return 0; });

    GetParam().run(*windows.MainForm);

    // One question in the list means that No ends the command there: the later question about
    // discarding changes does not come.
    EXPECT_EQ(questions.asked, QStringList{"Disconnect the Telnet session to 127.0.0.1?"});
    EXPECT_EQ(questions.offered.value(0), (QStringList{"&No", "&Yes"}));
    EXPECT_EQ(pane().configurationText(), "Router#");
    EXPECT_TRUE(terminal().isOpen());
    EXPECT_TRUE(choosers.titles.isEmpty()) << "nothing was chosen";
    EXPECT_TRUE(modal.shown.isEmpty()) << "no dialog was shown";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandsThatReplaceTheText,
    ::testing::Values(ReplacingCommand{"Open", [](TMainForm &main) { main.OpenConf->trigger(); }},
                      ReplacingCommand{"LoadRecord", [](TMainForm &main) { main.LoadConf->trigger(); }},
                      ReplacingCommand{"Sample", [](TMainForm &main) { main.SampleCisco->trigger(); }},
                      ReplacingCommand{"CloseAll", [](TMainForm &main) { main.CloseAll->trigger(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Once a file has replaced the session's text, typing must edit that file and no longer reach the
// device.
TEST_F(TelnetSession, AnOpenedFileTakesNoKeyForTheDevice)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    const QString file = programFolder.filePath("core1.txt");
    {
        // The inner block closes the file, which flushes it to disk before the main window reads
        // it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("interface Vlan1\n ip address 10.0.0.1 255.255.255.0\n");
    }
    choosers.files.push_back(file);
    // Yes to the disconnect, then Yes to dropping the session's text, which was never saved.
    questions.answers.push_back([](const QStringList &) { return 1; });
    questions.answers.push_back([](const QStringList &) { return 1; });

    windows.MainForm->OpenConf->trigger();
    // The order matters, since the answers are used up in turn: first the session is given up,
    // then its text.
    ASSERT_EQ(questions.asked, (QStringList{"Disconnect the Telnet session to 127.0.0.1?",
                                            "The configuration in the pane has changed: discard the changes?"}));
    EXPECT_FALSE(terminal().isOpen());
    EXPECT_TRUE(eventually([&] { return device.closedByClient(0); }));

    // A click in the middle, a command typed there and Enter: an edit of the file.
    pane().selectRange(15, 0);
    type(" shutdown");
    press(Qt::Key_Return);

    // Position 15 is the end of "interface Vlan1", just before its line feed. The typed text goes
    // in there and Enter adds a second line feed, hence the empty line.
    EXPECT_EQ(pane().configurationText(), "interface Vlan1 shutdown\n\n ip address 10.0.0.1 255.255.255.0\n");
    EXPECT_EQ(typedAt(device), QByteArray());
}

// Here the text is replaced directly, without a command that could ask first; the session must
// still end, or the next key would go to the device.
TEST_F(TelnetSession, TextReplacedAnotherWayEndsTheSession)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));

    pane().setConfigurationText("hostname core1\n");
    type("x");

    EXPECT_FALSE(terminal().isOpen());
    // The key lands at the start of the new text, as in an ordinary editor.
    EXPECT_EQ(pane().configurationText(), "xhostname core1\n");
    // Waiting for the close first makes the next check final: nothing more can arrive on a
    // connection whose end the device has seen.
    EXPECT_TRUE(eventually([&] { return device.closedByClient(0); }));
    EXPECT_EQ(typedAt(device), QByteArray());
}

TEST_F(TelnetSession, ExitShowsTheEndAndTypingAfterwardsOnlyShowsANote)
{
    // The device echoes the command with its line end before it ends its output, so the closing
    // note must come after that echo.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("exit\r"), Device::Send("exit\r\n"),
                   Device::CloseSending()});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    ASSERT_TRUE(windows.MainForm->Disconnect->isEnabled());

    type("exit");
    press(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !terminal().isOpen(); }));
    // A separate wait, so that the test does not depend on the note being in the pane at the
    // moment the session stops being open.
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("session.\n"); }));
    EXPECT_EQ(pane().configurationText(), "Router#exit\nThe device closed the Telnet session.\n");
    EXPECT_FALSE(windows.MainForm->Disconnect->isEnabled());

    type("show version");
    press(Qt::Key_Return);

    EXPECT_EQ(pane().configurationText(), "Router#exit\nThe device closed the Telnet session.\n");
    EXPECT_EQ(pane().inputLine(), "");
    EXPECT_EQ(status(), "The Telnet session to 127.0.0.1 has ended: nothing typed goes to the device.");
    // Unlike a pane that has had no connection, this one does not turn back into an editor, so the
    // keys typed above changed nothing.
    EXPECT_TRUE(pane().isTerminalScreen()) << "the session's record stays as it is";
    EXPECT_TRUE(captured.messages.isEmpty());
    EXPECT_EQ(typedAt(device), "exit\r");
}

TEST_F(TelnetSession, DisconnectEndsTheSessionWithALine)
{
    Device device({Device::Send(WillEcho + "Router#")});
    // Checked before connecting, so that the enabled state afterwards is known to come from the
    // session.
    ASSERT_FALSE(windows.MainForm->Disconnect->isEnabled());
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    ASSERT_TRUE(windows.MainForm->Disconnect->isEnabled());

    windows.MainForm->Disconnect->trigger();

    EXPECT_FALSE(terminal().isOpen());
    EXPECT_FALSE(windows.MainForm->Disconnect->isEnabled());
    // The note starts on a line of its own. The prompt "Router#" has no line end, so one is added;
    // after "exit\n" in the test above none is needed, and no blank line appears.
    EXPECT_EQ(pane().configurationText(), "Router#\nThe Telnet session to 127.0.0.1 was disconnected.\n");
    EXPECT_TRUE(eventually([&] { return device.closedByClient(0); }));
}

TEST_F(TelnetSession, FindAndSaveSeeTheDevicesTextNotTheLineBeingTyped)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    type("show half-typed");

    // This text exists only in the line being typed, so a search that reaches the end of the
    // document has not looked there.
    windows.MainForm->CfFindDialog->setSearchText("half-typed");
    windows.MainForm->FindNextClick();
    // The default database has to exist before the record can be saved into it.
    ASSERT_NE(EnsureDefaultDatabase(programFolder.path()).state, DefaultDatabaseState::CreationFailed);
    windows.SaveDialogForm->findChild<QLineEdit *>("ConfRecordName")->setText("while-typing");
    windows.SaveDialogForm->OkClick();

    EXPECT_EQ(captured.messages.value(0), "End of document reached.");
    QFile database(programFolder.filePath("ConfDB/ConfDB.db"));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // The raw file is searched instead of one record, so the typed text would be found wherever in
    // it the save had put it.
    const QByteArray stored = database.readAll();
    // Proves that the save took place; without it the next check would also pass on a database
    // with no record.
    EXPECT_TRUE(stored.contains("Router#"));
    EXPECT_FALSE(stored.contains("half-typed"));
    // Neither the search nor the save used up the line: it is still there to be finished.
    EXPECT_EQ(pane().inputLine(), "show half-typed");
}

struct PasteForm {
    const char *name;
    std::function<void(ConfigPane &)> paste;
};

void PrintTo(const PasteForm &c, std::ostream *out)
{
    *out << c.name;
}

class PasteSends : public TelnetSession, public ::testing::WithParamInterface<PasteForm> {
protected:
    // Fills both places a paste can read from. The middle button takes the selection where the
    // platform has one, and the key combinations take the clipboard.
    void offer(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    }
};

TEST_P(PasteSends, EachLineWithItsLineEndAfterAskingForMoreThanOne)
{
    Device device({Device::Send(WillEcho + "Router(config)#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router(config)#", DoEcho));
    // Mixed line ends on purpose: "\r\n" and "\n" each count as one break and are sent as "\r".
    // The break at the end closes the third line and does not begin a fourth, so the question says
    // 3. The space before "shutdown" is kept.
    offer("interface Vlan1\r\n shutdown\nexit\n");
    questions.answers.push_back([](const QStringList &) { return 1; });

    GetParam().paste(pane());

    EXPECT_EQ(questions.asked, QStringList{"Send 3 lines to 127.0.0.1?"});
    const QByteArray expected = "interface Vlan1\r shutdown\rexit\r";
    // Waiting for at least the expected size and then comparing exactly lets surplus bytes show up
    // as a failure.
    EXPECT_TRUE(eventually([&] { return typedAt(device).size() >= expected.size(); }));
    EXPECT_EQ(typedAt(device), expected);
    // This script echoes nothing back, so with echo agreed the pane shows none of the sent lines.
    EXPECT_EQ(pane().configurationText(), "Router(config)#");
}

TEST_P(PasteSends, NothingWhenTheUserCancels)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    offer("reload\ny\n");
    questions.answers.push_back([](const QStringList &) { return 0; });

    GetParam().paste(pane());
    // Marks the end of the cancelled paste: anything it had sent would stand before this "x" at
    // the device.
    type("x");
    press(Qt::Key_Return);

    EXPECT_EQ(questions.offered.value(0), (QStringList{"&Cancel", "&Send"}));
    EXPECT_TRUE(eventually([&] { return typedAt(device).size() >= 2; }));
    EXPECT_EQ(typedAt(device), "x\r");
}

TEST_P(PasteSends, OneLineWithoutAskingAfterWhatWasTyped)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    offer("version");

    type("show ");
    GetParam().paste(pane());

    EXPECT_TRUE(questions.asked.isEmpty());
    // The 13 bytes are the 12 of "show version" and a carriage return. The clipboard text has no
    // line end, yet the paste completes the line and sends it together with what was typed before.
    EXPECT_TRUE(eventually([&] { return typedAt(device).size() >= 13; }));
    EXPECT_EQ(typedAt(device), "show version\r");
}

// The mouse click goes to the viewport because a Qt scroll area receives its mouse events there,
// while keys go to the pane itself.
INSTANTIATE_TEST_SUITE_P(
    Forms, PasteSends,
    ::testing::Values(
        PasteForm{"CtrlV", [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_V, Qt::ControlModifier); }},
        PasteForm{"CtrlShiftV",
                  [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }},
        PasteForm{"ShiftInsert", [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_Insert, Qt::ShiftModifier); }},
        PasteForm{"MiddleButton", [](ConfigPane &p) { QTest::mouseClick(p.viewport(), Qt::MiddleButton); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetSession, CopyWhileConnectedCopiesAndCtrlCStillGoesToTheDevice)
{
    Device device({Device::Send(WillEcho + "Router#")});
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Router#", DoEcho));
    pane().selectRange(0, 6);

    QTest::keyClick(&pane(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&pane(), Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C joins the line as a control character, and Enter sends both. Had the line been empty,
    // Enter would have sent nothing and the carriage return would be missing below.
    press(Qt::Key_Return);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Router");
    EXPECT_TRUE(eventually([&] { return typedAt(device).size() >= 2; }));
    EXPECT_EQ(typedAt(device), "\x03\r");
}

struct LoginCase {
    const char *name;
    QByteArray negotiation;
    QByteArray userEcho;  // the device's echo of the user name, if it echoes
    QByteArray lineEnd;   // how the client ends a line to this device
};

void PrintTo(const LoginCase &c, std::ostream *out)
{
    *out << c.name;
}

class TelnetLogin : public TelnetSession, public ::testing::WithParamInterface<LoginCase> {};

// The user name shows once; the password shows as stars while typed and is
// then in no text the program keeps.
TEST_P(TelnetLogin, ShowsTheUserOnceAndThePasswordNever)
{
    const LoginCase &c = GetParam();
    // The awaited texts stop at "\r", which both line ends begin with, so one script serves both
    // rows.
    Device device({Device::Send(c.negotiation + "\r\nUser Access Verification\r\n\r\nUsername: "),
                   Device::Await("admin\r"), Device::Send(c.userEcho + "\r\nPassword: "), Device::Await("lab-pass\r"),
                   Device::Send("\r\nber-core-rtr01#")});
    // A device that offers nothing gets no answer, so there is nothing to wait for or to cut off.
    const QByteArray answers = c.negotiation.isEmpty() ? QByteArray() : DoEcho;
    ASSERT_NO_FATAL_FAILURE(connectAndSee(device, "Username: ", answers));
    type("admin");
    EXPECT_EQ(pane().inputLine(), "admin");
    press(Qt::Key_Return);
    // The password must not be typed before its prompt is in the pane: the same typing after
    // "Username: " shows in clear.
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("Password: "); }));

    type("lab-pass");
    // One star for each of the eight characters; the real text is still what Enter sends.
    EXPECT_EQ(pane().inputLine(), "********");
    press(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("ber-core-rtr01#"); }));

    const QString text = pane().configurationText();
    // The one occurrence comes from the device's echo in the first row and from the client's local
    // echo in the second.
    EXPECT_EQ(text.count("admin"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("lab-pass"));
    EXPECT_FALSE(text.contains("*"));
    EXPECT_EQ(typedAt(device, answers), "admin" + c.lineEnd + "lab-pass" + c.lineEnd);

    // Nothing to undo brings it back, and a save stores the device's text only.
    while (pane().document()->isUndoAvailable()) {
        // Steps back through the whole undo history, checking after each step, since the password
        // could be in an intermediate state that the final text no longer shows.
        pane().undo();
        EXPECT_FALSE(pane().configurationText().contains("lab-pass"));
    }
    ASSERT_NE(EnsureDefaultDatabase(programFolder.path()).state, DefaultDatabaseState::CreationFailed);
    windows.SaveDialogForm->findChild<QLineEdit *>("ConfRecordName")->setText("after-login");
    windows.SaveDialogForm->OkClick();
    QFile database(programFolder.filePath("ConfDB/ConfDB.db"));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray stored = database.readAll();
    // Shows that the session's text was really saved, which the check for the missing password
    // depends on.
    EXPECT_TRUE(stored.contains("ber-core-rtr01#")) << captured.messages.join(" | ").toStdString();
    EXPECT_FALSE(stored.contains("lab-pass"));
}

// The second row leaves negotiation and echo empty: the client then shows the user name itself and
// ends lines with "\r\n".
INSTANTIATE_TEST_SUITE_P(Devices, TelnetLogin,
                         ::testing::Values(LoginCase{"EchoingDevice", WillEcho, "admin", "\r"},
                                           LoginCase{"DeviceThatNeverNegotiatesKeepsLocalEcho", {}, {}, "\r\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
