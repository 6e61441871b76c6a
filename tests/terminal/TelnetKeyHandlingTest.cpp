// What typing into the pane sends to a connected device.
#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"
#include "TelnetWindows.h"

#include <string>
#include <variant>
#include <vector>

using namespace telnet;
using Device = ScriptedTelnetDevice;

namespace {

// One thing the user does in the pane: type text or press a key.
using Typing = std::variant<const char *, Qt::Key>;

struct KeyCase {
    const char *name;
    bool deviceNegotiates;
    std::vector<Typing> typing;
    QByteArray sent;        // what the device receives after the option answers
    QString lineAfterwards; // TelnetLine once typing is done
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeyHandling : public TelnetWindowsTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void perform(const std::vector<Typing> &typing)
    {
        for (const Typing &step : typing) {
            if (const auto *text = std::get_if<const char *>(&step))
                type(QString::fromUtf8(*text));
            else
                press(std::get<Qt::Key>(step));
        }
    }
};

// A space on an empty line is sent at once, so one typed after each case marks
// its end: whatever the case sent must come before it.
TEST_P(KeyHandling, SendsWhatTheTableSays)
{
    const KeyCase &c = GetParam();
    const QByteArray negotiation = c.deviceNegotiates ? Bytes({Iac, Will, OptionEcho}) : QByteArray();
    const QByteArray answers = c.deviceNegotiates ? Bytes({Iac, Do, OptionEcho}) : QByteArray();
    Device device({Device::Send(negotiation + "Router>")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));

    perform(c.typing);
    EXPECT_EQ(terminal().TelnetLine(), c.lineAfterwards);
    if (!c.lineAfterwards.isEmpty())
        press(Qt::Key_Return);  // sends the rest, so the marker below goes at once
    type(" ");

    const QByteArray carriageReturn = c.deviceNegotiates ? "\r" : "\r\n";
    const QByteArray rest = c.lineAfterwards.isEmpty() ? QByteArray() : c.lineAfterwards.toUtf8() + carriageReturn;
    const QByteArray expected = answers + c.sent + rest + " ";
    ASSERT_TRUE(eventually([&] { return device.received(0).size() >= expected.size(); }));
    EXPECT_EQ(device.received(0).toHex(' '), expected.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyHandling,
    ::testing::Values(
        KeyCase{"LineThenCrAfterNegotiation", true, {"show version", Qt::Key_Return}, "show version\r", ""},
        KeyCase{"LineThenCrLfWhenTheDeviceNeverNegotiated", false, {"show version", Qt::Key_Return},
                "show version\r\n", ""},
        KeyCase{"CharactersWaitForEnter", true, {"show"}, "", "show"},
        KeyCase{"EnterOnAnEmptyLineSendsNothing", true, {Qt::Key_Return}, "", ""},
        KeyCase{"SpaceOnAnEmptyLineSentAtOnce", true, {" "}, " ", ""},
        KeyCase{"SpaceInsideALineSentWithTheLine", true, {"sh ver", Qt::Key_Return}, "sh ver\r", ""},
        KeyCase{"BackspaceOnAnEmptyLineSendsNothing", true, {Qt::Key_Backspace}, "", ""},
        KeyCase{"BackspaceDropsTheLastCharacter", true, {"shox", Qt::Key_Backspace, "w", Qt::Key_Return}, "show\r",
                ""},
        KeyCase{"ControlCharacterJoinsTheLine", true, {"\x1b"}, "", "\x1b"},
        KeyCase{"NonAsciiSentAsUtf8", true, {"café", Qt::Key_Return}, "caf\xc3\xa9\r", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetWindowsTest, PaneShowsTheTypedLineThenTheDevicesEchoAndAnswer)
{
    Device device({Device::Send("Router>"), Device::Await("show version\r"),
                   Device::Send("show version\r\nIOS 15.2\r\nRouter>")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));

    type("show version");
    press(Qt::Key_Return);

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("IOS 15.2\nRouter>"); }));
    EXPECT_EQ(pane().configurationText(), "Router>show version\nshow version\nIOS 15.2\nRouter>");
}

TEST_F(TelnetWindowsTest, TypedCharacterLandsAtTheEndWhereverTheCaretWas)
{
    Device device({Device::Send("Router>")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    pane().selectRange(0, 0);

    type("s");

    EXPECT_EQ(pane().configurationText(), "Router>s");
}

TEST_F(TelnetWindowsTest, WithoutConnectionThePaneIsAnOrdinaryEditor)
{
    pane().setConfigurationText("interface");
    pane().selectRange(0, 0);

    type("x");
    press(Qt::Key_Return);

    EXPECT_EQ(pane().configurationText(), "x\ninterface");
    EXPECT_TRUE(terminal().TelnetLine().isEmpty());
}

TEST_F(TelnetWindowsTest, AfterTheDeviceDroppedTheConnectionTypingSendsNothingAndTheLineSurvives)
{
    // The device ends the connection but goes on listening, so whatever the
    // client still sends is recorded.
    Device device({Device::Send("Router>"), Device::Hold(), Device::CloseSending()});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    type("sh");
    device.release();
    ASSERT_TRUE(eventually([&] { return !terminal().isConnected(); }));

    type("ow");
    press(Qt::Key_Return);
    type(" ");

    EXPECT_EQ(terminal().TelnetLine(), "sh");
    EXPECT_EQ(pane().configurationText(), "Router>show\n ");
    EXPECT_TRUE(captured.errors.isEmpty());
    EXPECT_TRUE(captured.messages.isEmpty());
    // Whatever was sent arrives before the end of the stream.
    terminal().Close();
    ASSERT_TRUE(eventually([&] { return device.closedByClient(0); }));
    EXPECT_EQ(device.received(0), QByteArray());
}

}  // namespace
