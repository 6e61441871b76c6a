// What typing into the pane sends over SSH, recorded byte for byte by the
// server's recording shell.
#include "ScriptedTelnetDevice.h"
#include "SshWindows.h"
#include "terminal/TelnetDevForm.h"
#include "terminal/TelnetTerminal.h"

#include <string>
#include <variant>
#include <vector>

namespace {

// Fixture whose server runs a recording shell, so that tests can compare the exact bytes received.
// The server is a member of the derived class, so it is gone before the windows of the base class
// are destroyed.
class SshRecorded : public SshWindowsTest {
protected:
    SshRecorded() : server(QStringLiteral("ed25519"), OpensshServer::Shell::Recording) {}

    void connectAccepting()
    {
        // Queued before the connect, because the host key question comes up while
        // connectToTestAccount() is still waiting.
        answerNewHostKey(QMessageBox::Yes);
        connectToTestAccount();
    }
    // Runs the event loop until the recording holds `expected` bytes, at most ten seconds: a bound, not a measure.
    QByteArray recordedOnce(qsizetype expectedSize)
    {
        // A timeout is not reported here: the caller's comparison then shows which bytes are
        // missing. The whole recording is returned, not just the expected size, so surplus bytes
        // that have arrived fail the comparison too.
        static_cast<void>(eventually([&] { return server.recordedInput().size() >= expectedSize; }));
        return server.recordedInput();
    }

    OpensshServer server;
};

// One thing the user does in the pane: type text or press a key.
using Typing = std::variant<const char *, Qt::Key>;

struct KeyCase {
    const char *name;
    std::vector<Typing> typing;
    QByteArray sent;        // what the server receives
    QString lineAfterwards; // SshLine once typing is done
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class SshKeyHandling : public SshRecorded, public ::testing::WithParamInterface<KeyCase> {};

// A line "end" sent after each case marks its end: whatever the case sent,
// and nothing else, must come before it.
TEST_P(SshKeyHandling, SendsWhatTheTableSays)
{
    const KeyCase &c = GetParam();
    connectAccepting();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("rec$ "); }))
        << pane().configurationText().toStdString();

    for (const Typing &step : c.typing) {
        if (const auto *text = std::get_if<const char *>(&step))
            type(QString::fromUtf8(*text));
        else
            press(std::get<Qt::Key>(step));
    }
    // Must be read before "end" is typed, which would be added to the line.
    EXPECT_EQ(terminal().SshLine(), c.lineAfterwards);
    type("end");
    press(Qt::Key_Return);

    // Text left in the line goes out together with the marker. CharactersWaitForEnter sends
    // nothing itself and leaves "show", so the server must receive "showend\r".
    const QByteArray expected = c.sent + c.lineAfterwards.toUtf8() + "end\r";
    // Compared as hex so that a failure shows control characters and UTF-8 bytes legibly.
    EXPECT_EQ(recordedOnce(expected.size()).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(pane().textCursor().position(), pane().configurationText().size());
}

// Backspace is followed through to the bytes: "shox" less its last letter is "sho", and "w" makes
// it "show", sent as one line. U+00FC is one character in the line but two bytes, c3 bc, on the
// wire. The cases that send nothing and leave nothing must record just "end\r".
INSTANTIATE_TEST_SUITE_P(
    Keys, SshKeyHandling,
    ::testing::Values(
        KeyCase{"LineThenCrAlone", {"show version", Qt::Key_Return}, "show version\r", ""},
        KeyCase{"CharactersWaitForEnter", {"show"}, "", "show"},
        KeyCase{"SpacesAreCollectedLikeAnyCharacter", {" ", "sh ver"}, "", " sh ver"},
        KeyCase{"EnterOnAnEmptyLineSendsNothing", {Qt::Key_Return}, "", ""},
        KeyCase{"BackspaceOnAnEmptyLineSendsNothing", {Qt::Key_Backspace}, "", ""},
        KeyCase{"BackspaceDropsTheLastCharacter", {"shox", Qt::Key_Backspace, "w", Qt::Key_Return}, "show\r", ""},
        KeyCase{"BeyondAsciiGoesAsUtf8", {"dir \u00fc", Qt::Key_Return}, "dir \xc3\xbc\r", ""},
        KeyCase{"TwoLines", {"a", Qt::Key_Return, "b", Qt::Key_Return}, "a\rb\r", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SshRecorded, BackspaceEditsTheTypedLineAndOnAnEmptyLineNothing)
{
    connectAccepting();
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("rec$ "); }));
    const QString before = pane().configurationText();
    type("shox");
    press(Qt::Key_Backspace);
    EXPECT_EQ(terminal().SshLine(), "sho");
    EXPECT_EQ(pane().inputLine(), "sho");
    // Three letters are left, so the first three presses empty the line and the other three meet
    // an empty one, where they must not eat into the prompt "rec$ ".
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Backspace);
    EXPECT_EQ(pane().inputLine(), "");
    EXPECT_EQ(pane().configurationText(), before);
}

TEST_F(SshRecorded, TheAnswerToALineReachesThePane)
{
    connectAccepting();
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("rec$ "); }));
    const qsizetype before = pane().configurationText().size();
    // The answer gives the number of bytes received: "show clock" is 10 characters, and the
    // carriage return makes 11.
    type("show clock");
    press(Qt::Key_Return);
    // The recording shell echoes nothing: its answer alone.
    EXPECT_TRUE(eventually([&] { return pane().configurationText().mid(before) == "got 11\nrec$ "; }))
        << pane().configurationText().mid(before).toStdString();
}

TEST_F(SshRecorded, WithATelnetTerminalToBothGetEveryLine)
{
    ScriptedTelnetDevice telnetDevice({ScriptedTelnetDevice::Send("Router>")});
    windows.TelnetDevForm->TelnetIpIpt->setText("127.0.0.1");
    windows.TelnetDevForm->TelnetOkClick();
    ASSERT_TRUE(eventually([&] { return pane().configurationText().contains("Router>"); }));
    connectAccepting();
    ASSERT_TRUE(terminal().isActive());
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("rec$ "); }));

    type("show version");
    press(Qt::Key_Return);
    EXPECT_TRUE(windows.TelnetDevForm->Terminal().TelnetLine().isEmpty());
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    // 12 characters and a carriage return make 13 bytes. The same Enter reaches the Telnet device
    // as "\r\n", while SSH gets "\r" alone.
    EXPECT_EQ(recordedOnce(13), "show version\r");
    EXPECT_TRUE(eventually([&] { return telnetDevice.received(0) == "show version\r\n"; }))
        << telnetDevice.received(0).toStdString();
}

}  // namespace
