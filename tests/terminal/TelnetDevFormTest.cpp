// The connect dialog and its wiring into the main window.
#include "ScriptedTelnetDevice.h"
#include "TelnetWindows.h"

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

#include <string>

using Device = ScriptedTelnetDevice;

namespace {

// Shown alone for an empty field; the other refusals in the table below add a blank line and a
// reason to it.
const QString InputError = QStringLiteral("Input ip error or null!");

TEST_F(TelnetWindowsTest, TheTelnetCommandShowsTheDialogModally)
{
    // trigger() stands in for the menu click, which a user can make only while the action is
    // enabled.
    ASSERT_TRUE(windows.MainForm->Telnet->isEnabled());
    windows.MainForm->Telnet->trigger();
    EXPECT_EQ(modal.shown, QStringList{"TTelnetDevForm"});
}

TEST_F(TelnetWindowsTest, DialogHasItsCaptionAndControls)
{
    EXPECT_EQ(dialog().windowTitle(), "Telnet to a device");
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog().minimumSize(), dialog().maximumSize());
    EXPECT_EQ(dialog().TelnetIpIpt->objectName(), "TelnetIpIpt");
    EXPECT_TRUE(dialog().TelnetIpIpt->text().isEmpty());
    EXPECT_EQ(dialog().TelnetOk->objectName(), "TelnetOk");
    EXPECT_EQ(dialog().TelnetOk->text(), "&Ok");
    EXPECT_EQ(dialog().TelnetCancel->objectName(), "TelnetCancel");
    EXPECT_EQ(dialog().TelnetCancel->text(), "&Cancel");
    QStringList labels;
    // findChildren searches nested widgets too, so a second label anywhere in the dialog makes the
    // list comparison fail.
    for (const QLabel *label : dialog().findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, QStringList{"Target IP Address : "});
}

// One row of the table: text is UTF-8 and goes into the address field. name becomes the last part
// of the test's name, so GoogleTest needs it unique and made of letters, digits and underscores.
struct RefusedAddressCase {
    const char *name;
    const char *text;
    // What follows the input error; none for an empty field.
    const char *why;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case is described by the raw bytes of the struct.
void PrintTo(const RefusedAddressCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedAddress : public TelnetWindowsTest, public ::testing::WithParamInterface<RefusedAddressCase> {};

TEST_P(RefusedAddress, ShowsTheInputErrorAndKeepsTheDialogOpen)
{
    Device device({Device::Send("Router>")});
    // Gives the result a known value, so the check further down shows that the refusal did not
    // accept the dialog.
    dialog().setResult(QDialog::Rejected);
    connectTo(QString::fromUtf8(GetParam().text));

    const QString why = QString::fromUtf8(GetParam().why);
    // The whole list is compared, so a second message fails too. For the PortZero row the text is
    // InputError, two line feeds, then: The port "0" is not a number from 1 to 65535.
    EXPECT_EQ(captured.messages, QStringList{why.isEmpty() ? InputError : InputError + "\n\n" + why});
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_FALSE(terminal().isConnected());

    // The device takes connections in turn: once it has served a good one, a
    // connection the refused address had made would be counted before it.
    connectTo("127.0.0.1");
    // An ASSERT, because the count below proves nothing until the good connection has been served.
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    EXPECT_EQ(device.connectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddress,
                         ::testing::Values(
                             RefusedAddressCase{"Empty", "", ""},
                             RefusedAddressCase{"AllOnes", "255.255.255.255",
                                                "\"255.255.255.255\" is not an IPv4 address."},
                             RefusedAddressCase{"PartAbove255", "127.0.0.256",
                                                "\"127.0.0.256\" is not an IPv4 address."},
                             RefusedAddressCase{"NonAscii", "127.0.0.１",
                                                "\"127.0.0.１\" is neither an IPv4 address nor a host name (letters, "
                                                "digits, \"-\" and \"_\", in parts separated by \".\")."},
                             RefusedAddressCase{"PortZero", "127.0.0.1:0",
                                                "The port \"0\" is not a number from 1 to 65535."},
                             RefusedAddressCase{"PortByName", "localhost:telnet",
                                                "The port \"telnet\" is not a number from 1 to 65535."},
                             RefusedAddressCase{"PortAfterABlank", "127.0.0.1 23",
                                                "It holds a blank or a control character."},
                             RefusedAddressCase{"Ipv6", "::1", "It holds more than one \":\"; an IPv6 address is not "
                                                              "supported."}),
                         [](const auto &info) { return std::string(info.param.name); });

// port is where the device listens for this row; text must lead the dialog to the same number,
// either by naming it or by leaving the default.
struct AcceptedTargetCase {
    const char *name;
    const char *text;
    uint16_t port;
};

void PrintTo(const AcceptedTargetCase &c, std::ostream *out)
{
    *out << c.name;
}

class AcceptedAddress : public TelnetWindowsTest, public ::testing::WithParamInterface<AcceptedTargetCase> {};

TEST_P(AcceptedAddress, ConnectsToItsPortAndClosesTheDialog)
{
    // The device listens on the row's port alone, so a port read wrongly from the text would leave
    // the prompt below missing.
    Device device({Device::Send("Router>")}, GetParam().port);
    connectTo(QString::fromUtf8(GetParam().text));

    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_TRUE(terminal().isConnected());
    EXPECT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    EXPECT_EQ(device.connectionCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AcceptedAddress,
                         ::testing::Values(AcceptedTargetCase{"Dotted", "127.0.0.1", 23},
                                           AcceptedTargetCase{"TwoParts", "127.1", 23},
                                           AcceptedTargetCase{"Hexadecimal", "0x7f000001", 23},
                                           AcceptedTargetCase{"Octal", "0177.0.0.1", 23},
                                           AcceptedTargetCase{"HostName", "localhost", 23},
                                           AcceptedTargetCase{"DefaultPortNamed", "127.0.0.1:23", 23},
                                           AcceptedTargetCase{"ConsoleServerPort", "127.0.0.1:2001", 2001},
                                           AcceptedTargetCase{"HostNameAndPort", "localhost:2323", 2323}),
                         [](const auto &info) { return std::string(info.param.name); });

// Enter on an empty field does nothing at all, unlike the Empty row of RefusedAddress, where
// connecting with no address shows the input error.
TEST_F(TelnetWindowsTest, EnterInTheFieldConnectsWhenItHoldsText)
{
    Device device;
    QTest::keyClick(dialog().TelnetIpIpt, Qt::Key_Return);
    EXPECT_FALSE(terminal().isConnected());
    EXPECT_TRUE(captured.messages.isEmpty());

    dialog().TelnetIpIpt->setText("127.0.0.1");
    QTest::keyClick(dialog().TelnetIpIpt, Qt::Key_Return);
    // The attempt is still running when keyClick returns, so the results can be checked only once
    // Connecting() is false.
    ASSERT_TRUE(eventually([&] { return !dialog().Connecting(); }));

    EXPECT_TRUE(terminal().isConnected());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    // The device counts on its own side and may do so a moment after the client is connected,
    // hence the wait.
    EXPECT_TRUE(eventually([&] { return device.connectionCount() == 1; }));
}

TEST_F(TelnetWindowsTest, RefusedConnectShowsTheSystemsMessageAfterClosingTheEarlierConnection)
{
    Device device;
    connectTo("127.0.0.1");
    // No Enter follows, so "ab" stays in the unsent line and can be looked for after the failed
    // attempt.
    type("ab");
    // The successful connect left Accepted behind; without this reset the check for Rejected below
    // would fail.
    dialog().setResult(QDialog::Rejected);

    connectTo("127.0.0.2");  // loopback too, but nobody listens there

    // The system's message arrives in errors, while the dialog's own refusals of an address arrive
    // in messages.
    EXPECT_EQ(captured.errors, QStringList{"Connection refused"});
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();

    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(dialog().TelnetIpIpt->text(), "127.0.0.2");
    EXPECT_FALSE(terminal().isConnected());
    // A failed attempt keeps the unsent line; a successful reconnect empties it, as the last test
    // here shows.
    EXPECT_EQ(terminal().TelnetLine(), "ab");
    EXPECT_TRUE(eventually([&] { return device.closedByClient(0); }));
}

// firstFocusAfterShowing tells whether the event under test is the first one after the dialog
// appears; if not, the test sends an earlier one itself. emptied is the expected outcome.
struct FocusCase {
    const char *name;
    Qt::FocusReason reason;
    bool firstFocusAfterShowing;
    bool emptied;
};

void PrintTo(const FocusCase &c, std::ostream *out)
{
    *out << c.name;
}

class AddressFocus : public TelnetWindowsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(AddressFocus, EmptiesTheFieldWhenTheUserEntersIt)
{
    const FocusCase &c = GetParam();
    dialog().show();
    if (!c.firstFocusAfterShowing) {
        QFocusEvent first(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(dialog().TelnetIpIpt, &first);
    }
    // Must come after the first focus event, which would empty the field and leave nothing for the
    // second to act on.
    dialog().TelnetIpIpt->setText("10.0.0.1");

    QFocusEvent focus(QEvent::FocusIn, c.reason);
    // Sending the event directly gives the field the exact reason wanted, without depending on how
    // the desktop activates windows.
    QCoreApplication::sendEvent(dialog().TelnetIpIpt, &focus);

    EXPECT_EQ(dialog().TelnetIpIpt->text().isEmpty(), c.emptied);
    dialog().hide();
}

// The two ActiveWindowFocusReason rows differ only in timing: the first focus after showing
// empties the field, a later return from another window keeps the text. Tab, click and shortcut
// empty it later on as well, while a closing popup does not.
INSTANTIATE_TEST_SUITE_P(
    Reasons, AddressFocus,
    ::testing::Values(FocusCase{"Tab", Qt::TabFocusReason, false, true},
                      FocusCase{"Click", Qt::MouseFocusReason, false, true},
                      FocusCase{"Shortcut", Qt::ShortcutFocusReason, false, true},
                      FocusCase{"DialogAppearing", Qt::ActiveWindowFocusReason, true, true},
                      FocusCase{"ReturnFromAnotherWindow", Qt::ActiveWindowFocusReason, false, false},
                      FocusCase{"ContextMenuClosing", Qt::PopupFocusReason, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetWindowsTest, CancelEmptiesTheFieldAndLeavesTheConnectionOpen)
{
    Device device;
    connectTo("127.0.0.1");
    dialog().TelnetIpIpt->setText("10.0.0.9");
    // Set to the opposite of what is expected, so that Rejected can come only from the Cancel
    // click.
    dialog().setResult(QDialog::Accepted);

    dialog().TelnetCancel->click();

    EXPECT_TRUE(dialog().TelnetIpIpt->text().isEmpty());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_TRUE(terminal().isConnected());
    // A space on an empty line goes at once; the device reads it after the
    // cancel, on a connection it has not seen end.
    type(" ");
    ASSERT_TRUE(eventually([&] { return device.received(0) == " "; })) << device.received(0).toStdString();
    EXPECT_FALSE(device.closedByClient(0));
}

TEST_F(TelnetWindowsTest, ReconnectingClosesTheFirstConnectionAndEmptiesTheLine)
{
    Device device({Device::Send("Router>")});
    connectTo("127.0.0.1");
    type("show");
    // Confirms that there is an unsent line to lose; otherwise the check for an empty one after
    // reconnecting would prove nothing.
    ASSERT_EQ(terminal().TelnetLine(), "show");

    connectTo("127.0.0.1");

    // The device serves one connection after the other: the second only once the first has ended.
    ASSERT_TRUE(eventually([&] { return device.connectionCount() == 2; }));
    EXPECT_TRUE(device.closedByClient(0));
    EXPECT_TRUE(terminal().TelnetLine().isEmpty());
    EXPECT_TRUE(terminal().isConnected());
}

}  // namespace
