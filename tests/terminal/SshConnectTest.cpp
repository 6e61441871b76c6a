// Connecting the SSH terminal to OpenSSH's sshd on 127.0.0.1:22: login, host
// keys, the failure messages and the terminal afterwards.
#include "SshWindows.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, so every test here gets its own server. As a
// member of the derived class it is made after the base fixture and destroyed before it.
class SshConnect : public SshWindowsTest {
protected:
    // The answer has to be set first, because the question about the new key comes up inside the
    // connect call.
    void connectAccepting()
    {
        answerNewHostKey(QMessageBox::Yes);
        connectToTestAccount();
    }
    bool paneShowsEventually(const QString &text)
    {
        return eventually([&] { return pane().configurationText().contains(text); });
    }

    OpensshServer server;
};

// Not built on SshConnect, whose server takes no key type: here the test makes the server itself
// from its parameter.
class SshConnectPerKeyType : public SshWindowsTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(SshConnectPerKeyType, AFirstSeenKeyAcceptedIsKeptAndNotAskedAboutAgain)
{
    OpensshServer server(QString::fromLatin1(GetParam()));
    answerNewHostKey(QMessageBox::Yes);
    // Set to Rejected beforehand, so that Accepted further down can only come from this connect.
    dialog().setResult(QDialog::Rejected);
    connectToTestAccount();

    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(modal.shown, QStringList{"QMessageBox"});
    EXPECT_TRUE(askedAbout.contains("127.0.0.1"));
    EXPECT_TRUE(askedAbout.contains(QString::fromLatin1(server.hostKeyType())));
    EXPECT_TRUE(askedAbout.contains(QString::fromLatin1(server.hostKeyFingerprint()))) << askedAbout.toStdString();
    // The whole file is compared, so exactly one entry may be written: the address, a blank, the
    // server's public key and a newline.
    EXPECT_EQ(knownHosts(), "127.0.0.1 " + server.publicKeyLine() + "\n");
    EXPECT_TRUE(terminal().isActive());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);

    // The second connect finds the key in the file. The count of boxes shown stays at 1, the one
    // from the first connect.
    connectToTestAccount();
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_EQ(modal.shown.size(), 1) << "a kept key is not asked about";
    EXPECT_TRUE(terminal().isActive());
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, SshConnectPerKeyType, ::testing::Values("ed25519", "ecdsa", "rsa"));

TEST_F(SshConnect, LoginOutputArrivesByItselfWithTheCaretAtTheEnd)
{
    connectAccepting();
    ASSERT_TRUE(terminal().isActive());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    // The shell's output comes in after the connect has returned, so the prompt is waited for; the
    // caret is compared only once the text has settled on it.
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("$ "); }))
        << pane().configurationText().toStdString();
    EXPECT_EQ(pane().textCursor().position(), pane().configurationText().size());
    EXPECT_EQ(windows.MainForm->focusWidget(), &pane());
    EXPECT_EQ(dialog().PwdIpt->text(), QString::fromUtf8(OpensshServer::password()))
        << "the fields keep their text until entered again";
}

// A banner longer than a block, then the device's own prompt, both on the
// pty before anything typed can reach it; what is typed is echoed.
const QByteArray BannerThenPrompt = "printf 'Authorised access only; every session is recorded.\\nRouter# '\n"
                                    "exec cat >/dev/null\n";

TEST_F(SshWindowsTest, TheWholeLoginShowsWithoutAKeyWhateverThePaneHeld)
{
    OpensshServer server(OpensshServer::ForcedScript{BannerThenPrompt});
    // Text already in the pane must stay in front, and the login output follows it directly: the
    // expected text is this line, then the banner, then the prompt, with nothing lost or added
    // between them.
    const QString before = "Router# show running-config\n";
    pane().setConfigurationText(before);
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    const QString expected = before + "Authorised access only; every session is recorded.\nRouter# ";
    EXPECT_TRUE(eventually([&] { return pane().configurationText() == expected; }))
        << pane().configurationText().toStdString();
}

TEST_F(SshConnect, ACommandAndEnterShowItsOutput)
{
    connectAccepting();
    // The shell works out 6*7, so the output reads tessaly-42 while the echo of the typed line
    // still holds the formula.
    type("echo tessaly-$((6*7))");
    press(Qt::Key_Return);
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    // Only the output can hold "tessaly-42", not the echo.
    EXPECT_TRUE(paneShowsEventually("tessaly-42\n")) << pane().configurationText().toStdString();
}

TEST_F(SshConnect, AWrongPasswordIsRefusedAndNothingIsActive)
{
    // The host key is settled before the password is tried, so the key must be accepted for the
    // login to get as far as failing.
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
    // The file must not even be created: an empty one would fail here too.
    EXPECT_FALSE(QFile::exists(programFolder.filePath("known_hosts")));
    EXPECT_FALSE(terminal().isActive());
    EXPECT_TRUE(pane().configurationText().isEmpty());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
}

TEST_F(SshConnect, AChangedHostKeyIsRefusedBeforeAuthentication)
{
    connectAccepting();
    ASSERT_TRUE(terminal().isActive());
    // Copied before the restart, since the server afterwards reports the fingerprint of its new
    // key. The warning has to show both.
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
    // The one box counted is that of the first connect, where the key was still new.
    EXPECT_EQ(modal.shown.size(), 1) << "a changed key is never offered for acceptance";
    EXPECT_EQ(knownHosts(), kept);
    EXPECT_FALSE(terminal().isActive()) << "the earlier connection was closed when the new one began";
}

TEST_F(SshConnect, ADamagedKnownHostsFileStopsTheConnect)
{
    QFile file(programFolder.filePath("known_hosts"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entry has a host and a key type but no key, so it cannot be read as a whole line. The
    // connect has to stop there instead of treating the host as new and asking about it.
    file.write("127.0.0.1 ssh-ed25519\n");
    file.close();
    connectToTestAccount();

    ASSERT_EQ(captured.messages.size(), 1);
    EXPECT_TRUE(captured.messages.front().contains("damaged at line 1")) << captured.messages.front().toStdString();
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(terminal().isActive());
}

// With no connect under way, Cancel has nothing to stop. The command sent afterwards shows that
// the session still works in both directions, not just that it is reported as active.
TEST_F(SshConnect, CancelLeavesTheConnectionOpen)
{
    connectAccepting();
    dialog().SshCancelClick();
    EXPECT_TRUE(terminal().isActive());
    type("echo still-$((6*7))");
    press(Qt::Key_Return);
    EXPECT_TRUE(paneShowsEventually("still-42\n")) << pane().configurationText().toStdString();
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
    // Octal 351 is the byte E9, which would open a three-byte UTF-8 sequence, but a plain letter
    // follows, so it is read as Latin-1 é. The pair 303 251 is C3 A9, valid UTF-8 for é, and gives
    // one character, not two. 243 and 200 are A3 and 80, which cannot start a sequence, so each
    // becomes the character of its own value: £ and U+0080.
    const QString expected = "Entrée: café\nRéseau £\u0080# ";
    EXPECT_TRUE(eventually([&] { return pane().configurationText() == expected; }))
        << pane().configurationText().toStdString();
}

TEST_F(SshWindowsTest, ARefusedPseudoTerminalIsSaidAndLeavesTheTerminalInactive)
{
    // PermitTTY no makes sshd refuse the terminal after a login that succeeds, so the failure
    // comes later than a wrong password's and has its own message.
    OpensshServer server(OpensshServer::ForcedScript{"exec sleep 600\n", "PermitTTY no\n"});
    answerNewHostKey(QMessageBox::Yes);
    dialog().setResult(QDialog::Rejected);
    connectToTestAccount();

    EXPECT_EQ(captured.messages, QStringList{"Failed requesting pty"});
    EXPECT_FALSE(terminal().isActive());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
}

// No server is made in this test, so port 22 on the loopback address must be free for the connect
// to be refused.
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
    // Port 22 has to be free, and binding a port below 1024 normally needs root or the matching
    // capability on Linux.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // Shortens the wait to half a second so the test ends soon. The TCP connect itself succeeds,
    // which is why the message expected is about the session and not "Fail to connect!".
    terminal().setLimits({.wait = std::chrono::milliseconds(500)});

    connectToTestAccount();
    ::close(listener);
    EXPECT_EQ(captured.messages, QStringList{"Fail to establish SSH session!"});
    EXPECT_FALSE(terminal().isActive());
}

}  // namespace

// A device behind another port, typed by name: its key is kept as OpenSSH
// keeps it, apart from the key of the same address on port 22.
TEST_F(SshWindowsTest, AKeyOfAnotherPortIsKeptUnderThatPortAsOpenSshKeepsIt)
{
    // The cat keeps the session open after the prompt and prints nothing, so the pane's text goes
    // on ending with it.
    const QByteArray prompt = "printf 'lab# '\nexec cat >/dev/null\n";
    QByteArray portKey;
    {
        OpensshServer server(OpensshServer::ForcedScript{prompt, {}, "127.0.0.1", 2222});
        portKey = server.publicKeyLine();
        answerNewHostKey(QMessageBox::Yes);
        connectAs("localhost:2222", OpensshServer::user(), OpensshServer::password());
        ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
        EXPECT_TRUE(askedAbout.contains("127.0.0.1:2222")) << askedAbout.toStdString();
        EXPECT_TRUE(eventually([&] { return pane().configurationText().endsWith("lab# "); }));
        EXPECT_EQ(knownHosts(), "[127.0.0.1]:2222 " + portKey + "\n");
        // Closed here so that the inactive terminal checked after the next connect follows from
        // the refused key.
        terminal().Close();

        // A changed key of that port names the line to remove as the file has it.
        server.restartWithNewHostKey();
        connectAs("localhost:2222", OpensshServer::user(), OpensshServer::password());
        EXPECT_FALSE(terminal().isActive());
        ASSERT_EQ(captured.messages.size(), 1);
        EXPECT_TRUE(captured.messages[0].startsWith("WARNING: the host key of 127.0.0.1:2222 has changed!"));
        EXPECT_TRUE(captured.messages[0].contains("remove the line of [127.0.0.1]:2222 from"))
            << captured.messages[0].toStdString();
        // Emptied so that the check after the last connect sees only that connect's messages.
        captured.messages.clear();
        EXPECT_EQ(knownHosts(), "[127.0.0.1]:2222 " + portKey + "\n");
    }

    QProcess keygen;
    // OpenSSH's own tool looks the host up in the file. With -F it exits with 0 only if it finds
    // an entry, so the format is judged by the program that defines it and not just by the text
    // compared above.
    keygen.start("ssh-keygen", {"-F", "[127.0.0.1]:2222", "-f", programFolder.filePath("known_hosts")});
    ASSERT_TRUE(keygen.waitForFinished(30'000));
    EXPECT_EQ(keygen.exitCode(), 0) << keygen.readAllStandardError().toStdString();
    EXPECT_TRUE(keygen.readAllStandardOutput().contains("[127.0.0.1]:2222 " + portKey));

    // Port 22 of the same address offers another key: new there, not changed.
    OpensshServer server(OpensshServer::ForcedScript{prompt});
    // Emptied so that what it holds afterwards comes from the question about port 22 alone; the
    // text from the first connect contains :2222 and would fail the check below.
    askedAbout.clear();
    answerNewHostKey(QMessageBox::Yes);
    connectAs("127.0.0.1", OpensshServer::user(), OpensshServer::password());
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_TRUE(terminal().isActive());
    EXPECT_FALSE(askedAbout.isEmpty()) << "the key of port 22 is asked about as a new one";
    EXPECT_FALSE(askedAbout.contains(":2222"));
    // The new entry goes after the old one, which stays as it was, so both keys of the address are
    // kept side by side.
    EXPECT_EQ(knownHosts(), "[127.0.0.1]:2222 " + portKey + "\n127.0.0.1 " + server.publicKeyLine() + "\n");
}
