// Connects that are never answered: the window goes on handling events while
// they wait, Cancel or closing the dialog stops them without a message and
// releases what they made, and an earlier session stays until the new
// target is known.
#include "ScriptedTelnetDevice.h"
#include "SilentListener.h"
#include "SilentPeers.h"
#include "SshWindows.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <string>

namespace {

// The process's open sockets, as their descriptors name them.
QStringList OpenSockets()
{
    QStringList open;
    // On Linux each entry here is a link named after the descriptor, and a socket's link reads
    // like socket:[12345]. Number and inode together tell a socket from a later one that reuses
    // its descriptor.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // A socket's link points to no real file, and QDir leaves such links out unless System is
    // asked for.
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // The target is relative, so Qt puts the folder before it; the text has to be looked for
        // anywhere in the path, not at its start.
        if (descriptor.symLinkTarget().contains("socket:"))
            open << descriptor.fileName() + "->" + descriptor.symLinkTarget();
    }
    return open;
}

enum class Kind { Ssh, Telnet };
enum class Peer { UnansweredConnect, NeverGreets, NoNameService };
enum class Stop { CancelButton, ClosingTheDialog };

struct PendingCase {
    const char *name;
    Kind kind;
    Peer peer;
    Stop stop;
};

void PrintTo(const PendingCase &c, std::ostream *out)
{
    *out << c.name;
}

class PendingConnect : public SshWindowsTest, public ::testing::WithParamInterface<PendingCase> {
protected:
    TTelnetDevForm &telnet() { return *windows.TelnetDevForm; }
    bool connecting() { return GetParam().kind == Kind::Ssh ? dialog().Connecting() : telnet().Connecting(); }
    QPushButton *ok() { return GetParam().kind == Kind::Ssh ? dialog().SshOk : telnet().TelnetOk; }
    bool open() { return GetParam().kind == Kind::Ssh ? terminal().isActive() : telnet().Terminal().isConnected(); }
    // Calls the Ok handler directly instead of clicking, so a second start reaches the handler
    // even while the button is disabled.
    void start(const QByteArray &target)
    {
        if (GetParam().kind == Kind::Ssh) {
            dialog().SshIpIpt->setText(QString::fromUtf8(target));
            dialog().UserNameIpt->setText("admin");
            dialog().PwdIpt->setText("secret");
            dialog().SshOkClick();
        } else {
            telnet().TelnetIpIpt->setText(QString::fromUtf8(target));
            telnet().TelnetOkClick();
        }
    }
    // Cancel is clicked as a user would, and a click on a disabled button does nothing, so these
    // cases also need Cancel to be enabled during the wait. The cast gives both branches the
    // common type QDialog.
    void stop()
    {
        QDialog &form = GetParam().kind == Kind::Ssh ? static_cast<QDialog &>(dialog()) : telnet();
        if (GetParam().stop == Stop::CancelButton)
            (GetParam().kind == Kind::Ssh ? dialog().SshCancel : telnet().TelnetCancel)->click();
        else
            form.reject();
    }
};

TEST_P(PendingConnect, TheWindowGoesOnAndStoppingReleasesWhatItMade)
{
    const PendingCase &c = GetParam();
    // Only the peer the case names is set up. It is declared outside the switch because it has to
    // stay silent until the end of the test.
    std::optional<UnansweredConnects> unanswered;
    std::optional<SilentListener> neverGreets;
    std::optional<SilentNameServer> noNameService;
    QByteArray target;
    switch (c.peer) {
    case Peer::UnansweredConnect:
        unanswered.emplace();
        ASSERT_TRUE(unanswered->ok());
        target = unanswered->target();
        break;
    case Peer::NeverGreets:
        neverGreets.emplace(22);
        target = "127.0.0.1";
        break;
    case Peer::NoNameService:
        noNameService.emplace();
        if (!noNameService->whyNot().isEmpty())
            GTEST_SKIP() << noNameService->whyNot().constData();
        target = "core-3.lab.example";
        break;
    }
    // Taken once the peer stands, so the peer's own sockets are in both lists and a difference can
    // come only from the attempt.
    const QStringList before = OpenSockets();

    start(target);

    ASSERT_TRUE(connecting());
    EXPECT_FALSE(ok()->isEnabled()) << "one connect at a time";
    // Events run while the connect waits, and it still waits afterwards.
    bool handled = false;
    // A zero timer fires only when an event loop runs, so the flag shows that events are handled
    // during the connect.
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(eventually([&] { return handled; }));
    EXPECT_TRUE(connecting());
    start(target);  // a second Ok while waiting starts nothing more
    EXPECT_TRUE(connecting());

    stop();

    // Looked at straight after stop, without waiting for events: the attempt has to be over when
    // the call returns.
    EXPECT_FALSE(connecting());
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_FALSE(open());
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_TRUE(captured.errors.isEmpty()) << captured.errors.join(" | ").toStdString();
    EXPECT_TRUE(modal.shown.isEmpty());
    // A lookup given up asks on by itself, on its own socket, until the name service gives up.
    if (c.peer != Peer::NoNameService) {
        EXPECT_EQ(OpenSockets().join(' ').toStdString(), before.join(' ').toStdString())
            << "the attempt's socket is closed";
    }
    EXPECT_TRUE(pane().configurationText().isEmpty());
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Peers, PendingConnect,
    ::testing::Values(PendingCase{"SshUnansweredConnect", Kind::Ssh, Peer::UnansweredConnect, Stop::CancelButton},
                      PendingCase{"SshNeverGreetsClosed", Kind::Ssh, Peer::NeverGreets, Stop::ClosingTheDialog},
                      PendingCase{"SshNoNameService", Kind::Ssh, Peer::NoNameService, Stop::CancelButton},
                      PendingCase{"TelnetUnansweredConnect", Kind::Telnet, Peer::UnansweredConnect,
                                  Stop::ClosingTheDialog},
                      PendingCase{"TelnetNoNameService", Kind::Telnet, Peer::NoNameService, Stop::CancelButton}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SshWindowsTest, AnEarlierTelnetSessionStaysWhileTheNewTargetsNameIsLookedUp)
{
    ScriptedTelnetDevice device({ScriptedTelnetDevice::Send("Router>")});
    TTelnetDevForm &telnet = *windows.TelnetDevForm;
    telnet.TelnetIpIpt->setText("127.0.0.1");
    telnet.TelnetOkClick();
    ASSERT_TRUE(eventually([&] { return pane().configurationText() == "Router>"; }));
    // Started only after the first session has shown its prompt; a skip here therefore comes after
    // the numeric address has connected.
    const SilentNameServer names;
    if (!names.whyNot().isEmpty())
        GTEST_SKIP() << names.whyNot().constData();

    telnet.TelnetIpIpt->setText("core-4.lab.example");
    telnet.TelnetOkClick();
    ASSERT_TRUE(telnet.Connecting());
    EXPECT_TRUE(telnet.Terminal().isConnected()) << "the name is not known yet";
    telnet.TelnetCancelClick();

    // The first session is checked from both ends: the terminal still counts as connected, and the
    // device has not seen its client close.
    EXPECT_TRUE(telnet.Terminal().isConnected());
    EXPECT_FALSE(device.closedByClient(0));
}

}  // namespace
