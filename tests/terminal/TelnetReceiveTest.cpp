// What devices send reaching the pane, bad peers, and the close step.
#include "BusyboxTelnetd.h"
#include "Eventually.h"
#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"
#include "TelnetWindows.h"

#include <string>
#include <vector>

using namespace telnet;
using Device = ScriptedTelnetDevice;

namespace {

TEST_F(TelnetWindowsTest, DeviceOutputFollowsThePanesTextUnfiltered)
{
    pane().setConfigurationText("hostname core1\n");
    Device device({Device::Send("\a\x1b[7mRouter>\x1b[0m\b")});
    connectTo("127.0.0.1");

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("\b"); }));
    EXPECT_EQ(pane().configurationText(), "hostname core1\n\a\x1b[7mRouter>\x1b[0m\b");
    EXPECT_EQ(pane().textCursor().position(), pane().configurationText().size());
}

TEST_F(TelnetWindowsTest, CharacterSplitBetweenTwoChunksIsDecodedWhole)
{
    Device device({Device::Send("caf\xc3"), Device::Hold(), Device::Send("\xa9>")});
    connectTo("127.0.0.1");
    // The first chunk is in the pane before the second exists.
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "caf"; }));
    device.release();

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith(">"); }));
    EXPECT_EQ(pane().configurationText(), "café>");
}

TEST_F(TelnetWindowsTest, TextThatIsNotUtf8ReachesThePaneAsLatin1)
{
    Device device({Device::Send("Entr\xe9" "e: caf\xc3\xa9\r\nR\xe9seau \xa3\x80>")});
    connectTo("127.0.0.1");

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith(">"); }));
    EXPECT_EQ(pane().configurationText(), "Entrée: café\nRéseau £\u0080>");
}

TEST_F(TelnetWindowsTest, AnUnfinishedCharacterAtTheEndOfAConnectionShowsWhenTheNextBegins)
{
    // The device's answer to its request proves the client has read the byte before it.
    Device device(
        {Device::Send("Router>\xc3" + Bytes({Iac, Will, OptionEcho})), Device::Await(Bytes({Iac, Do, OptionEcho}))});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return device.received(0).contains(Bytes({Iac, Do, OptionEcho})); }));
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));

    connectTo("127.0.0.1");

    // The next connection's first byte does not complete it.
    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("Router>"); }));
    EXPECT_EQ(pane().configurationText(), "Router>\u00c3Router>");
}

TEST_F(TelnetWindowsTest, WhatTheEarlierConnectionReceivedIsInThePaneWhenTheNewOneStarts)
{
    // The device's answer to its request proves the client has read the prompt before it.
    Device device(
        {Device::Send("first>" + Bytes({Iac, Will, OptionEcho})), Device::Await(Bytes({Iac, Do, OptionEcho}))});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return device.received(0).contains(Bytes({Iac, Do, OptionEcho})); }));

    connectTo("127.0.0.1");

    EXPECT_EQ(pane().configurationText(), "first>");
}

TEST_F(TelnetWindowsTest, ABusyboxShellsPromptReachesThePaneAndATypedCommandsOutputFollowsIt)
{
    BusyboxTelnetd server;
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("# "); }))
        << pane().configurationText().toStdString();

    type("echo tessaly-$((6*7))");
    press(Qt::Key_Return);

    EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("tessaly-42\n# "); }))
        << pane().configurationText().toStdString();
    const QString text = pane().configurationText();
    EXPECT_LT(text.indexOf("# echo tessaly-$((6*7))\n"), text.indexOf("tessaly-42"));
}

TEST_F(TelnetWindowsTest, ClosingTheMainWindowClosesTheConnection)
{
    Device device;
    connectTo("127.0.0.1");

    windows.MainForm->close();

    EXPECT_FALSE(terminal().isConnected());
    EXPECT_TRUE(eventually([&] { return device.closedByClient(0); }));
}

TEST_F(TelnetWindowsTest, ClosingTheMainWindowAfterTheDeviceDroppedTheConnectionShowsNothing)
{
    Device device({Device::Close()});
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return !terminal().isConnected(); }));

    // The device's end is in the pane by now, text worth keeping, so closing asks first.
    QuestionAnswers discard;
    discard.answers.push_back([](const QStringList &) { return 1; });  // Yes
    EXPECT_TRUE(windows.MainForm->close());

    EXPECT_TRUE(captured.errors.isEmpty());
    EXPECT_TRUE(captured.messages.isEmpty());
}

// Words, not one unbroken run: the pane's word wrap needs a break now and then
// to lay out a long line in reasonable time, whatever the terminal does.
const QByteArray MegabyteOfWords = QByteArray("running ").repeated(128 * 1024);

struct BadPeerCase {
    const char *name;
    std::vector<Device::Step> script;
    QString paneText;  // once the peer is done
    bool staysConnected = true;
};

void PrintTo(const BadPeerCase &c, std::ostream *out)
{
    *out << c.name;
}

class BadPeer : public TelnetWindowsTest, public ::testing::WithParamInterface<BadPeerCase> {};

// The window keeps working: the pane shows what was data, typing goes on and
// reaches a peer that stays connected, and a new connection can be made.
TEST_P(BadPeer, LeavesTheWindowWorking)
{
    const BadPeerCase &c = GetParam();
    Device device(c.script);
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == c.paneText; }))
        << pane().configurationText().left(200).toStdString();

    type("x");
    press(Qt::Key_Return);
    if (c.staysConnected) {
        EXPECT_TRUE(eventually([&] { return device.received(0).contains("x\r"); }))
            << device.received(0).toHex(' ').toStdString();
    }
    connectTo("127.0.0.1");

    EXPECT_TRUE(eventually([&] { return device.connectionCount() == 2; }));
    EXPECT_TRUE(captured.errors.isEmpty());
    EXPECT_TRUE(captured.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, BadPeer,
    ::testing::Values(
        // The doubled IAC is a data byte 255, which is not UTF-8: its Latin-1 character.
        BadPeerCase{"GarbageAfterIac", {Device::Send(Bytes({Iac, 'x', Iac, Se, Iac, 0, Iac, Iac}) + "ok>")},
                    QStringLiteral("\u00ffok>")},
        BadPeerCase{"UnfinishedSubnegotiation",
                    {Device::Send("before>" + Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend}) + "after")},
                    "before>"},
        BadPeerCase{"OneMegabyteWithoutLineBreak", {Device::Send(MegabyteOfWords + ">")},
                    QString::fromLatin1(MegabyteOfWords + ">")},
        BadPeerCase{"ClosesInTheMiddleOfNegotiation", {Device::Send("login:" + Bytes({Iac, Do})), Device::Close()},
                    "login:\nThe device closed the Telnet session.\n", false},
        BadPeerCase{"NeverAnswers", {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
