// Connecting the SSH terminal to OpenSSH's sshd on 127.0.0.1:22: login, host
// keys, the failure messages and the terminal afterwards.
#include "SshWindows.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SshConnect : public SshWindowsTest {
protected:
    void connectAccepting()
    {
        answerNewHostKey(QMessageBox::Yes);
        connectToTestAccount();
    }
    // Sends a harmless line until `text` is in the pane, for at most ten
    // seconds (a bound, not a measure): a shell's output may come with the
    // reads of a later Enter, as on any device, and a busy machine runs the
    // shell late.
    bool paneShowsAfterMoreLines(const QString &text)
    {
        const QDeadlineTimer limit(10'000);
        while (!pane().configurationText().contains(text) && !limit.hasExpired()) {
            type(":");
            press(Qt::Key_Return);
        }
        return pane().configurationText().contains(text);
    }

    OpensshServer server;
};

class SshConnectPerKeyType : public SshWindowsTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(SshConnectPerKeyType, AFirstSeenKeyAcceptedIsKeptAndNotAskedAboutAgain)
{
    OpensshServer server(QString::fromLatin1(GetParam()));
    answerNewHostKey(QMessageBox::Yes);
    dialog().setResult(QDialog::Rejected);
    connectToTestAccount();

    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(modal.shown, QStringList{"QMessageBox"});
    EXPECT_TRUE(askedAbout.contains("127.0.0.1"));
    EXPECT_TRUE(askedAbout.contains(QString::fromLatin1(server.hostKeyType())));
    EXPECT_TRUE(askedAbout.contains(QString::fromLatin1(server.hostKeyFingerprint()))) << askedAbout.toStdString();
    EXPECT_EQ(knownHosts(), "127.0.0.1 " + server.publicKeyLine() + "\n");
    EXPECT_TRUE(terminal().isActive());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);

    connectToTestAccount();
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(modal.shown.size(), 1) << "a kept key is not asked about";
    EXPECT_TRUE(terminal().isActive());
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, SshConnectPerKeyType, ::testing::Values("ed25519", "ecdsa", "rsa"));

TEST_F(SshConnect, LoginOutputStopsAtThePromptWithTheCaretAtTheEnd)
{
    connectAccepting();
    ASSERT_TRUE(terminal().isActive());
    const QString text = pane().configurationText();
    EXPECT_TRUE(text.endsWith("$ ")) << text.toStdString();
    EXPECT_EQ(pane().textCursor().position(), text.size());
    EXPECT_EQ(windows.MainForm->focusWidget(), &pane());
    EXPECT_EQ(dialog().PwdIpt->text(), QString::fromUtf8(OpensshServer::password()))
        << "the fields keep their text until entered again";
}

// A banner longer than one login read, then the device's own prompt, both
// on the pty before anything typed can reach it; what is typed is echoed.
const QByteArray BannerThenPrompt = "printf 'Authorised access only; every session is recorded.\\nRouter# '\n"
                                    "exec cat >/dev/null\n";

TEST_F(SshWindowsTest, APromptAlreadyInThePaneEndsTheLoginReadAfterOneBlock)
{
    OpensshServer server(OpensshServer::ForcedScript{BannerThenPrompt});
    pane().setConfigurationText("Router# show running-config\n");
    const qsizetype before = pane().configurationText().size();
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    const QString added = pane().configurationText().sliced(before);
    EXPECT_TRUE(added.startsWith("Authorised")) << added.toStdString();
    EXPECT_LE(added.size(), 50) << added.toStdString();

    // The rest of the login output comes with the first Enter.
    type("x");
    press(Qt::Key_Return);
    const QString afterEnter = pane().configurationText().sliced(before + added.size());
    EXPECT_TRUE(afterEnter.contains("\nRouter# ")) << afterEnter.toStdString();
}

TEST_F(SshConnect, ACommandAndEnterShowItsOutput)
{
    connectAccepting();
    type("echo tessaly-$((6*7))");
    press(Qt::Key_Return);
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    // Only the output can hold "tessaly-42", not the echo; the echo of the
    // paging space may come before the output on its line.
    EXPECT_TRUE(paneShowsAfterMoreLines("tessaly-42\n")) << pane().configurationText().toStdString();
}

TEST_F(SshConnect, AWrongPasswordIsRefusedAndNothingIsActive)
{
    answerNewHostKey(QMessageBox::Yes);
    dialog().setResult(QDialog::Rejected);
    connectAs("127.0.0.1", OpensshServer::user(), "not-the-password");

    EXPECT_EQ(captured.messages, QStringList{"Authentication by password failed!"});
    EXPECT_FALSE(terminal().isActive());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(dialog().PwdIpt->text(), "not-the-password");
    EXPECT_TRUE(pane().configurationText().isEmpty());
}

TEST_F(SshConnect, ARefusedKeyKeepsNothingAndLogsNothingIn)
{
    answerNewHostKey(QMessageBox::No);
    dialog().setResult(QDialog::Rejected);
    connectToTestAccount();

    EXPECT_EQ(modal.shown, QStringList{"QMessageBox"});
    EXPECT_TRUE(captured.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(programFolder.filePath("known_hosts")));
    EXPECT_FALSE(terminal().isActive());
    EXPECT_TRUE(pane().configurationText().isEmpty());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
}

TEST_F(SshConnect, AChangedHostKeyIsRefusedBeforeAuthentication)
{
    connectAccepting();
    ASSERT_TRUE(terminal().isActive());
    const QByteArray keptFingerprint = server.hostKeyFingerprint();
    const QByteArray kept = knownHosts();
    server.restartWithNewHostKey();
    ASSERT_NE(server.hostKeyFingerprint(), keptFingerprint);

    // A wrong password: only a check before authentication can give the key's message.
    connectAs("127.0.0.1", OpensshServer::user(), "not-the-password");
    ASSERT_EQ(captured.messages.size(), 1);
    const QString warning = captured.messages.front();
    EXPECT_TRUE(warning.contains("host key of 127.0.0.1 has changed")) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString::fromLatin1(keptFingerprint))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString::fromLatin1(server.hostKeyFingerprint()))) << warning.toStdString();
    EXPECT_EQ(modal.shown.size(), 1) << "a changed key is never offered for acceptance";
    EXPECT_EQ(knownHosts(), kept);
    EXPECT_FALSE(terminal().isActive()) << "the earlier connection was closed when the new one began";
}

TEST_F(SshConnect, ADamagedKnownHostsFileStopsTheConnect)
{
    QFile file(programFolder.filePath("known_hosts"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("127.0.0.1 ssh-ed25519\n");
    file.close();
    connectToTestAccount();

    ASSERT_EQ(captured.messages.size(), 1);
    EXPECT_TRUE(captured.messages.front().contains("damaged at line 1")) << captured.messages.front().toStdString();
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(terminal().isActive());
}

TEST_F(SshConnect, CancelLeavesTheConnectionOpen)
{
    connectAccepting();
    dialog().SshCancelClick();
    EXPECT_TRUE(terminal().isActive());
    type("echo still-$((6*7))");
    press(Qt::Key_Return);
    EXPECT_TRUE(paneShowsAfterMoreLines("still-42\n")) << pane().configurationText().toStdString();
}

TEST_F(SshWindowsTest, AfterTheDeviceClosesEnterOnlyEmptiesTheLine)
{
    // The device ends its session right after its prompt. An open session
    // would echo what is typed.
    OpensshServer server(OpensshServer::ForcedScript{"printf 'Router$ '\n"});
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    ASSERT_EQ(pane().configurationText(), "Router$ ");
    ASSERT_TRUE(eventually([&] { return server.runningCommands() == 0; }));

    type("show version");
    press(Qt::Key_Return);
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    EXPECT_TRUE(terminal().isActive());
    EXPECT_EQ(pane().configurationText(), "Router$ show version\n") << "only what the user typed";
    EXPECT_TRUE(captured.messages.isEmpty());
}

// Prints a prompt with neither "$" nor "#", then nothing for half a minute,
// then "late" before it ends the session: a wait that ends by its limit ends
// long before that.
const QByteArray FallsSilent = "stty -echo\n"
                               "printf 'Router>'\n"
                               "sleep 30\n"
                               "printf late\n";

struct SilentDeviceCase {
    const char *name;
    QByteArray sshdConfig;
    std::chrono::milliseconds waitLimit;
};

void PrintTo(const SilentDeviceCase &c, std::ostream *out)
{
    *out << c.name;
}

class SilentDevice : public SshWindowsTest, public ::testing::WithParamInterface<SilentDeviceCase> {};

TEST_P(SilentDevice, HoldsTheWindowOnlyForTheWaitLimit)
{
    const SilentDeviceCase &c = GetParam();
    OpensshServer server(OpensshServer::ForcedScript{FallsSilent, c.sshdConfig});
    terminal().setLimits({.wait = c.waitLimit});
    answerNewHostKey(QMessageBox::Yes);
    // The login read ends when nothing more comes.
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(pane().configurationText(), "Router>");

    type("show version");
    press(Qt::Key_Return);
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    EXPECT_EQ(pane().configurationText(), "Router>show version\n") << "only what the user typed";
    EXPECT_TRUE(captured.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SilentDevice,
    ::testing::Values(SilentDeviceCase{"Silent", {}, std::chrono::milliseconds(1500)},
                      // Traffic that carries no data does not make a wait any longer:
                      // sshd asks every second whether the client is alive.
                      SilentDeviceCase{"SilentButForKeepalives", "ClientAliveInterval 1\nClientAliveCountMax 100\n",
                                       std::chrono::milliseconds(2500)}),
    [](const auto &info) { return std::string(info.param.name); });

// Says "tick" every second for half a minute, then "done"; never a prompt.
const QByteArray Ticks = "stty -echo\n"
                         "i=0\n"
                         "while [ $i -lt 30 ]; do printf 'tick '; sleep 1; i=$((i+1)); done\n"
                         "printf done\n"
                         "exec sleep 600\n";

TEST_F(SshWindowsTest, ADeviceThatTicksWithoutAPromptEndsTheLoginReadAtItsTimeLimit)
{
    OpensshServer server(OpensshServer::ForcedScript{Ticks});
    terminal().setLimits({.loginTime = std::chrono::milliseconds(3000)});
    answerNewHostKey(QMessageBox::Yes);
    dialog().setResult(QDialog::Rejected);
    connectToTestAccount();

    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    const QString login = pane().configurationText();
    EXPECT_TRUE(login.startsWith("tick ")) << login.toStdString();
    EXPECT_FALSE(login.contains("done")) << "the login read lasted as long as the device talked";

    // As after a prompt without "$" or "#": Enter reads what came since.
    type("x");
    press(Qt::Key_Return);
    EXPECT_GT(pane().configurationText().count("tick"), login.count("tick"))
        << pane().configurationText().toStdString();
}

// A megabyte without a prompt as fast as it goes, with no output processing,
// so a line ends in "\n" alone and the pane shows every byte as it came.
const QByteArray Floods = "stty -echo -opost\n"
                          "yes 'talking without a prompt' | head -c 1000000\n"
                          "exec sleep 600\n";

TEST_F(SshWindowsTest, AFastTalkerWithoutAPromptEndsTheLoginReadAtItsByteLimit)
{
    OpensshServer server(OpensshServer::ForcedScript{Floods});
    const qsizetype byteLimit = 4025;  // not a multiple of a login read's 50 bytes
    terminal().setLimits({.loginBytes = byteLimit});
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();

    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    const QString talk = QStringLiteral("talking without a prompt\n").repeated(200);
    EXPECT_EQ(pane().configurationText(), talk.first(byteLimit));
}

// Latin-1 and UTF-8 mixed, as printf's octal escapes give them.
const QByteArray SpeaksLatin1 = "stty -echo\n"
                                "printf 'Entr\\351e: caf\\303\\251\\nR\\351seau \\243\\200# '\n"
                                "exec sleep 600\n";

TEST_F(SshWindowsTest, TextThatIsNotUtf8ReachesThePaneAsLatin1)
{
    OpensshServer server(OpensshServer::ForcedScript{SpeaksLatin1});
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();

    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(pane().configurationText(), "Entrée: café\nRéseau £\u0080# ");
}

TEST_F(SshWindowsTest, NothingListeningGivesFailToConnect)
{
    connectToTestAccount();
    EXPECT_EQ(captured.messages, QStringList{"Fail to connect!"});
    EXPECT_FALSE(terminal().isActive());
}

TEST_F(SshWindowsTest, AListenerThatNeverSpeaksGivesUpWithAMessage)
{
    // The kernel completes the TCP handshake from the backlog; nothing ever answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(22);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    terminal().setLimits({.wait = std::chrono::milliseconds(500)});

    connectToTestAccount();
    ::close(listener);
    EXPECT_EQ(captured.messages, QStringList{"Fail to establish SSH session!"});
    EXPECT_FALSE(terminal().isActive());
}

}  // namespace
