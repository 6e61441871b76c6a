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

struct ShownOnceCase {
    const char *name;
    QByteArray negotiation;  // sent before the prompt
    QByteArray answer;       // to "show version\r", echo included when the device echoes
};

void PrintTo(const ShownOnceCase &c, std::ostream *out)
{
    *out << c.name;
}

class TypedTextShowsOnce : public TelnetWindowsTest, public ::testing::WithParamInterface<ShownOnceCase> {};

// The line shows as typed until it is sent; then the device's echo stands in
// its place, or, from a device that never agreed to echo, the typed text.
TEST_P(TypedTextShowsOnce, AsTypedThenAsTheDeviceShowsIt)
{
    const ShownOnceCase &c = GetParam();
    Device device({Device::Send(c.negotiation + "Router>"), Device::Await("show version\r"),
                   Device::Send(c.answer + "IOS 15.2\r\nRouter>")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    // The echo agreement is in before typing starts.
    ASSERT_TRUE(eventually([&] { return device.received(0).size() >= c.negotiation.size(); }));

    type("show version");
    EXPECT_EQ(pane().inputLine(), "show version");
    EXPECT_EQ(pane().configurationText(), "Router>");
    press(Qt::Key_Return);

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("IOS 15.2\nRouter>"); }))
        << pane().configurationText().toStdString();
    EXPECT_EQ(pane().configurationText(), "Router>show version\nIOS 15.2\nRouter>");
    EXPECT_EQ(pane().inputLine(), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, TypedTextShowsOnce,
                         ::testing::Values(ShownOnceCase{"EchoingDevice", Bytes({Iac, Will, OptionEcho}),
                                                         "show version\r\n"},
                                           ShownOnceCase{"DeviceThatNeverNegotiates", {}, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetWindowsTest, AClickElsewhereLeavesTheTextAsItWasAndTheLineAtTheEnd)
{
    Device device({Device::Send("Router>")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    pane().selectRange(2, 0);

    type("s");

    EXPECT_EQ(pane().configurationText(), "Router>");
    EXPECT_EQ(pane().inputLine(), "s");
    EXPECT_EQ(terminal().TelnetLine(), "s");
}

TEST_F(TelnetWindowsTest, BackspaceOnAnEmptyLineLeavesTheDevicesTextAlone)
{
    Device device({Device::Send(Bytes({Iac, Will, OptionEcho}) + "ber-core-rtr01#")});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "ber-core-rtr01#"; }));

    type("ab");
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Backspace);

    EXPECT_EQ(pane().configurationText(), "ber-core-rtr01#");
    EXPECT_EQ(pane().inputLine(), "");
    EXPECT_TRUE(terminal().TelnetLine().isEmpty());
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

}  // namespace
