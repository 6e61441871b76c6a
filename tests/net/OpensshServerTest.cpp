// The sshd peer the SSH tests log in to, checked with libssh2 directly;
// runs under in_private_ssh_host.sh.
#include "Eventually.h"
#include "OpensshServer.h"

#include <libssh2.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// A blocking libssh2 session to 127.0.0.1:22 whose every call gives up after
// ten seconds, so a silent server fails the test instead of hanging it.
class Connection {
public:
    // Connects and shakes hands, but does not log in. A server must already be listening, since a
    // refused connection throws at once instead of being tried again.
    Connection()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(22);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            throw std::runtime_error("nothing accepts connections on 127.0.0.1:22");
        session_ = libssh2_session_init();
        // Set before the handshake, so that the first exchange with the server is limited too.
        libssh2_session_set_timeout(session_, 10'000);
        check(libssh2_session_handshake(session_, socket_), "handshake");
    }
    ~Connection()
    {
        if (channel_)
            libssh2_channel_free(channel_);
        // The order matters: the channel belongs to the session and goes first, and the disconnect
        // message still needs the open socket.
        libssh2_session_disconnect(session_, "done");
        libssh2_session_free(session_);
        ::close(socket_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QByteArray fingerprint() const
    {
        // The hash is 32 raw bytes that may include zeros, hence the explicit length. In base64
        // that is 44 characters with one "=" at the end, or 43 without it, the form ssh-keygen
        // prints.
        const char *hash = libssh2_hostkey_hash(session_, LIBSSH2_HOSTKEY_HASH_SHA256);
        return "SHA256:" + QByteArray(hash, 32).toBase64(QByteArray::OmitTrailingEquals);
    }
    // The host key as the server sent it, in the SSH wire format.
    QByteArray hostKey() const
    {
        size_t length = 0;
        int type = 0;
        const char *key = libssh2_session_hostkey(session_, &length, &type);
        // The key's memory belongs to the session, so the bytes are copied out.
        return QByteArray(key, static_cast<qsizetype>(length));
    }

    // False stands for any failure of the request, a timeout included, not just for a refused
    // password.
    bool logIn(const QByteArray &password)
    {
        const QByteArray user = OpensshServer::user();
        return libssh2_userauth_password_ex(session_, user.constData(), static_cast<unsigned>(user.size()),
                                            password.constData(), static_cast<unsigned>(password.size()), nullptr)
               == 0;
    }

    // Needs a successful logIn() first. The terminal is requested before the shell, because the
    // shell gets whatever the channel has when it starts.
    void openShell()
    {
        channel_ = libssh2_channel_open_session(session_);
        // Opening a channel reports failure as a null pointer, so the reason has to be fetched
        // from the session.
        if (!channel_)
            check(libssh2_session_last_errno(session_), "opening a channel");
        check(libssh2_channel_request_pty(channel_, "vanilla"), "pty request");
        check(libssh2_channel_shell(channel_), "shell request");
    }
    void write(const QByteArray &bytes)
    {
        // A fatal assertion returns from this method alone; the calling test is marked as failed
        // but goes on.
        ASSERT_EQ(libssh2_channel_write(channel_, bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }
    // Reads until `done` holds for all read so far or the server falls silent.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done)
    {
        QByteArray received;
        char buffer[4096];
        // Tested before each read, so a condition that already holds never waits. The result may
        // run past the wanted text, as a read takes whatever has arrived.
        while (!done(received)) {
            const auto count = libssh2_channel_read(channel_, buffer, sizeof buffer);
            // Zero is the end of the channel and a negative count an error or the timeout. Both
            // return what was read so far, so callers must check the result themselves.
            if (count <= 0)
                break;
            received.append(buffer, static_cast<qsizetype>(count));
        }
        return received;
    }
    QByteArray readUntil(const QByteArray &text)
    {
        return readUntil([&](const QByteArray &received) { return received.contains(text); });
    }

private:
    void check(int result, const std::string &what)
    {
        if (result == 0)
            return;
        char *message = nullptr;
        // The 0 asks for no copy: the message stays the session's and must not be freed here.
        libssh2_session_last_error(session_, &message, nullptr, 0);
        throw std::runtime_error(what + " failed: " + message);
    }

    int socket_ = -1;
    LIBSSH2_SESSION *session_ = nullptr;
    LIBSSH2_CHANNEL *channel_ = nullptr;
};

// The byte counts in the recording shell's "got <n>\r\n" answers, added up.
int AcknowledgedBytes(const QByteArray &answers)
{
    // "got 4\r\nrec$ got 5\r\n" adds up to 9. An answer whose line end has not arrived is left
    // out, because its number may still lack digits.
    int total = 0;
    for (qsizetype at = answers.indexOf("got "); at >= 0; at = answers.indexOf("got ", at + 1)) {
        const qsizetype end = answers.indexOf("\r\n", at);
        if (end < 0)
            break;
        total += answers.mid(at + 4, end - at - 4).toInt();
    }
    return total;
}

// The same kind of key under two names: what ssh-keygen's -t takes and what the SSH protocol calls
// it.
struct KeyType {
    const char *keygenType;
    const char *sshName;
};

void PrintTo(const KeyType &type, std::ostream *out)
{
    *out << type.keygenType;
}

class OpensshServerKeyTest : public ::testing::TestWithParam<KeyType> {};

// Compares what the server object learned from ssh-keygen with what libssh2 received over the
// connection, so the two sides are independent.
TEST_P(OpensshServerKeyTest, PresentsTheHostKeyItDescribes)
{
    // Declared before the connection so that it listens when the connection is made and outlives
    // it.
    OpensshServer server(QString::fromLatin1(GetParam().keygenType));
    Connection connection;

    EXPECT_EQ(server.hostKeyType(), GetParam().sshName);
    EXPECT_EQ(server.hostKeyFingerprint(), connection.fingerprint());
    EXPECT_EQ(server.publicKeyLine(), server.hostKeyType() + ' ' + connection.hostKey().toBase64());
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, OpensshServerKeyTest,
                         ::testing::Values(KeyType{"ed25519", "ssh-ed25519"},
                                           KeyType{"ecdsa", "ecdsa-sha2-nistp256"}, KeyType{"rsa", "ssh-rsa"}),
                         [](const auto &info) { return std::string(info.param.keygenType); });

TEST(OpensshServerTest, PresentsAnotherHostKeyAfterRestartingWithANewOne)
{
    OpensshServer server;
    const QByteArray before = server.hostKeyFingerprint();

    server.restartWithNewHostKey();

    EXPECT_NE(server.hostKeyFingerprint(), before);
    Connection connection;
    // Shows that the running sshd uses the new key, not merely that a new file was made.
    EXPECT_EQ(connection.fingerprint(), server.hostKeyFingerprint());
}

TEST(OpensshServerTest, TakesTheAccountsPasswordOnly)
{
    OpensshServer server;

    // Each password gets its own connection, so the refused attempt cannot influence the accepted
    // one.
    Connection wrong;
    EXPECT_FALSE(wrong.logIn(OpensshServer::password() + "x"));
    Connection right;
    EXPECT_TRUE(right.logIn(OpensshServer::password()));
}

TEST(OpensshServerTest, LoginShellRunsCommandsAsTheAccount)
{
    OpensshServer server;
    Connection connection;
    ASSERT_TRUE(connection.logIn(OpensshServer::password()));
    connection.openShell();

    // The shell has to work out 6 * 7 and run id, so the answer shows both that commands run and
    // under which account.
    connection.write("echo $((6 * 7)) $(id -un) $PWD\n");

    // The echo of the typed line cannot contain the answer.
    const QByteArray answer = "42 " + OpensshServer::user() + ' ';
    EXPECT_TRUE(connection.readUntil(answer).contains(answer));
}

TEST(OpensshServerTest, RecordingShellRecordsExactlyTheBytesSent)
{
    OpensshServer server(QStringLiteral("ed25519"), OpensshServer::Shell::Recording);
    Connection connection;
    ASSERT_TRUE(connection.logIn(OpensshServer::password()));
    connection.openShell();
    ASSERT_TRUE(connection.readUntil("rec$ ").endsWith("rec$ "));

    // A cooked pty would turn CR into LF, echo, and act on ^C, ^D and DEL.
    const QByteArray sent = QByteArray("ab\r\n") + ' ' + "\x03\x04\x7f\r";
    // The 4 + 1 + 4 = 9 bytes go out in three writes, but the shell may read them in other
    // portions. That is why the counts are added up instead of matching single answers.
    connection.write("ab\r\n");
    connection.write(" ");
    connection.write("\x03\x04\x7f\r");
    const QByteArray answers = connection.readUntil([&](const QByteArray &received) {
        // The prompt at the end makes sure the last answer has arrived completely.
        return AcknowledgedBytes(received) >= sent.size() && received.endsWith("rec$ ");
    });

    // Reading also stops when the server falls silent, so the total is checked again, this time
    // for equality.
    EXPECT_EQ(AcknowledgedBytes(answers), sent.size());
    // The answers hold counts and prompts, so "ab" could come only from an echo.
    EXPECT_FALSE(answers.contains("ab"));
    // Compared as hex so that a failure shows the control characters readably.
    EXPECT_EQ(server.recordedInput().toHex(' '), sent.toHex(' '));
}

TEST(OpensshServerTest, AForcedScriptRunsInsteadOfTheShellAndCountsWhileItRuns)
{
    // `read line` keeps the script waiting after its greeting, which gives the test a moment when
    // a command is known to run.
    OpensshServer server(OpensshServer::ForcedScript("printf 'forced %s\\n' \"$(id -un)\"\nread line\n"));
    EXPECT_EQ(server.runningCommands(), 0);
    Connection connection;
    ASSERT_TRUE(connection.logIn(OpensshServer::password()));
    connection.openShell();
    const QByteArray greeting = "forced " + OpensshServer::user();
    ASSERT_TRUE(connection.readUntil(greeting).contains(greeting));
    EXPECT_GT(server.runningCommands(), 0);

    // The script reads its line and ends.
    connection.write("\n");
    // The script ends some time after the write returns, so the count is polled instead of read
    // once.
    EXPECT_TRUE(Eventually([&] { return server.runningCommands() == 0; }));
}

}  // namespace
