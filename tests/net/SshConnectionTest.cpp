// The one SSH connection, driven as a run drives it (poll on its thread),
// against OpenSSH's sshd and against peers that never answer: what it waits
// for, its limits, the host-key decision it stops at, and its failures.
#include "net/SshConnection.h"
#include "OpensshServer.h"
#include "SilentPeers.h"
#include "SilentListener.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Port 22 is left out of the target, as when a user types none, so the default port given to the
// connection has to serve. Any other port is carried in the target, as with Loopback(2222).
TypedTarget Loopback(uint16_t port = 22)
{
    return {Ipv4Address{0x7f000001}, {}, port == 22 ? std::optional<uint16_t>() : port};
}

// Waits for the connection, at most 10 s, until it is ready, failed or asks
// about a host key.
void Drive(SshConnection &connection)
{
    // Bounds the loop, so a connection that hangs fails the caller's next check instead of
    // blocking the test. Nothing is returned: callers must look at stage().
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (connection.connecting() && connection.stage() != SshConnection::Stage::AwaitingHostKeyAnswer
           && std::chrono::steady_clock::now() < giveUp) {
        // The limit is checked before each wait. Once it has expired there is nothing left to wait
        // for, and the loop's condition ends the drive.
        if (!connection.expireIfDue()) {
            // Waits at most one second at a time, so that the step's limit and giveUp are looked
            // at even when the socket stays quiet.
            AwaitSocket(connection.wait(), 1s);
            connection.advance();
        }
    }
}

// Connections made in one test share its store, so a host key accepted on one is known to the
// next. Each test gets a new fixture and with it an empty folder.
class SshConnectionTest : public ::testing::Test {
protected:
    // Returns the connection wherever Drive() left it, which may be ready, failed or waiting for
    // the host-key answer.
    std::unique_ptr<SshConnection> connect(const TypedTarget &target, const QByteArray &password,
                                           SshConnection::Purpose purpose = SshConnection::Purpose::Commands,
                                           const SshConnection::Limits &limits = {})
    {
        auto connection = std::make_unique<SshConnection>(target, SshDefaultPort, store, OpensshServer::user(),
                                                          password, purpose, limits);
        Drive(*connection);
        return connection;
    }
    // Empty also when the file does not exist, as before the first accepted key.
    QByteArray kept() const
    {
        QFile file(store.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must be declared before store, whose initializer takes this folder's path.
    QTemporaryDir folder;
    KnownHosts store = KnownHosts::InFolder(folder.path());
};

TEST_F(SshConnectionTest, TheHostKeyIsDecidedOnceAndANewOneWaitsForItsAnswer)
{
    ASSERT_TRUE(InitSshLibrary());
    OpensshServer server;

    auto refused = connect(Loopback(), OpensshServer::password());
    ASSERT_EQ(refused->stage(), SshConnection::Stage::AwaitingHostKeyAnswer) << refused->failure().text.toStdString();
    ASSERT_TRUE(refused->hostKey().has_value());
    EXPECT_EQ(refused->hostKey()->verdict, HostKeyDecision::Verdict::New);
    EXPECT_TRUE(refused->hostKey()->question().contains(QString::fromLatin1(server.hostKeyFingerprint())));
    EXPECT_TRUE(refused->wait().none()) << "nothing is awaited but the answer";
    // A refusal by the user ends the connection as a failure at the host-key step, but without a
    // text, and writes nothing to the store.
    refused->answerNewHostKey(false);
    EXPECT_EQ(refused->stage(), SshConnection::Stage::Failed);
    EXPECT_EQ(refused->failure().step, SshStep::HostKey);
    EXPECT_TRUE(refused->failure().text.isEmpty());
    EXPECT_FALSE(QFile::exists(store.path()));

    // The refusal left no trace, so the same key is asked about again.
    auto accepted = connect(Loopback(), OpensshServer::password());
    ASSERT_EQ(accepted->stage(), SshConnection::Stage::AwaitingHostKeyAnswer);
    // The answer lets the connection go on, but it still needs driving through the steps that
    // remain.
    accepted->answerNewHostKey(true);
    Drive(*accepted);
    EXPECT_EQ(accepted->stage(), SshConnection::Stage::Ready) << accepted->failure().text.toStdString();
    EXPECT_EQ(kept(), "127.0.0.1 " + server.publicKeyLine() + "\n");

    // The kept key matches, so this one gets to Ready within connect(), with no question on the
    // way.
    auto known = connect(Loopback(), OpensshServer::password());
    EXPECT_EQ(known->stage(), SshConnection::Stage::Ready) << known->failure().text.toStdString();
    EXPECT_EQ(known->hostKey()->verdict, HostKeyDecision::Verdict::Known);

    // Taken before the server changes its key, to compare with the store after the refusal.
    const QByteArray before = kept();
    server.restartWithNewHostKey();
    auto changed = connect(Loopback(), OpensshServer::password());
    // Unlike a new key, a changed one is not put to the user: the connection fails at once, with
    // the refusal as its text.
    ASSERT_EQ(changed->stage(), SshConnection::Stage::Failed);
    EXPECT_EQ(changed->failure().step, SshStep::HostKey);
    EXPECT_EQ(changed->hostKey()->verdict, HostKeyDecision::Verdict::Changed);
    EXPECT_EQ(changed->failure().text, changed->hostKey()->refusal());
    EXPECT_TRUE(changed->failure().text.contains("has changed")) << changed->failure().text.toStdString();
    EXPECT_EQ(kept(), before) << "a changed key is never kept";
}

TEST_F(SshConnectionTest, AShellConnectionEndsWithItsChannelAndAWrongPasswordIsRefused)
{
    ASSERT_TRUE(InitSshLibrary());
    OpensshServer server;
    auto first = connect(Loopback(), OpensshServer::password(), SshConnection::Purpose::Shell);
    ASSERT_EQ(first->stage(), SshConnection::Stage::AwaitingHostKeyAnswer);
    // This also keeps the key, which the second connection below relies on.
    first->answerNewHostKey(true);
    Drive(*first);
    ASSERT_EQ(first->stage(), SshConnection::Stage::Ready) << first->failure().text.toStdString();
    SshConnection::Shell shell = first->takeShell();
    EXPECT_TRUE(shell.socket.isOpen());
    EXPECT_NE(shell.channel, nullptr);

    // The host key is known by now, so nothing stops this attempt before the login, the step under
    // test.
    auto wrong = connect(Loopback(), "not-the-password");
    ASSERT_EQ(wrong->stage(), SshConnection::Stage::Failed);
    EXPECT_EQ(wrong->failure().step, SshStep::Login);
    EXPECT_TRUE(wrong->failure().credentialsRefused);
}

// One kind of silence, the step at which the connection must give up on it, and what it waits for
// until then.
struct SilentCase {
    const char *name;
    enum class Peer { UnansweredConnect, NeverGreets, NoNameService } peer;
    SshStep failedStep;
    // The descriptor waited on is the socket, for writing (the connect) or
    // reading (the device's greeting), or the lookup's, for reading.
    bool waitsToWrite;
};

// GoogleTest finds this by argument lookup and shows the name instead of the struct's raw bytes.
void PrintTo(const SilentCase &c, std::ostream *out)
{
    *out << c.name;
}

class SilentPeer : public SshConnectionTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentPeer, TheConnectionWaitsWithoutHoldingItsCallerAndEndsAtTheStepsLimit)
{
    const SilentCase &c = GetParam();
    // Only the peer of the current case is put in place. All three are declared before the
    // connection, so the peer outlives it.
    std::optional<UnansweredConnects> unanswered;
    std::optional<SilentListener> neverGreets;
    std::optional<SilentNameServer> noNameService;
    TypedTarget target;
    switch (c.peer) {
    case SilentCase::Peer::UnansweredConnect:
        unanswered.emplace();
        ASSERT_TRUE(unanswered->ok());
        // The kernel chose this port, so the target has to carry it.
        target = Loopback(unanswered->port());
        break;
    case SilentCase::Peer::NeverGreets:
        neverGreets.emplace(22);
        target = Loopback();
        break;
    case SilentCase::Peer::NoNameService:
        noNameService.emplace();
        // The name server's address depends on the system, so a machine where it cannot be taken
        // over skips this case instead of failing it.
        if (!noNameService->whyNot().isEmpty())
            GTEST_SKIP() << noNameService->whyNot().constData();
        // Only a name and no address, so a lookup has to come first.
        target.hostName = "core-9.lab.example";
        break;
    }
    // Short limits, so that each case ends in well under a second.
    const SshConnection::Limits limits{300ms, 300ms, 300ms};
    // Built directly, not with connect(), which would drive it to its end before the waiting could
    // be looked at.
    SshConnection connection(target, SshDefaultPort, store, "admin", "secret", SshConnection::Purpose::Shell, limits);

    // The TCP connect to a listener is made at once; then the greeting is awaited.
    for (int look = 0; look < 10 && connection.stage() == SshConnection::Stage::Connecting
                       && c.peer == SilentCase::Peer::NeverGreets;
         ++look) {
        // Ten looks of at most 20 ms make 200 ms, which stays below the 300 ms limit.
        AwaitSocket(connection.wait(), 20ms);
        connection.advance();
    }
    // A look with no wait leaves it where it was, waiting on a descriptor.
    AwaitSocket(connection.wait(), 0ms);
    connection.advance();
    EXPECT_TRUE(connection.connecting());
    // A pending connect is over when its socket becomes writable, while a greeting or a name
    // server's answer makes the descriptor readable; so just one of the two directions may be set.
    const SocketWait wait = connection.wait();
    EXPECT_GE(wait.fd, 0);
    EXPECT_EQ(wait.write, c.waitsToWrite);
    EXPECT_EQ(wait.read, !c.waitsToWrite);
    EXPECT_FALSE(connection.expireIfDue()) << "its limit has not passed";
    // The peer stays silent, so only the step's limit can end this, long before Drive()'s own ten
    // seconds.
    Drive(connection);

    ASSERT_EQ(connection.stage(), SshConnection::Stage::Failed);
    EXPECT_EQ(connection.failure().step, c.failedStep);
    EXPECT_TRUE(connection.failure().timedOut);
    if (c.peer == SilentCase::Peer::NoNameService) {
        // The 300 ms limit appears in the text as 0.3 s.
        EXPECT_EQ(connection.failure().text, "no answer from the name service for \"core-9.lab.example\" within 0.3 s");
    }
    if (c.peer == SilentCase::Peer::UnansweredConnect) {
        // Reads like the system's own message for a connect that timed out, though the limit here
        // is the connection's.
        EXPECT_EQ(connection.failure().text, "Connection timed out");
    }
}

// The last argument names each test after its case instead of a number. GoogleTest wants these
// names unique and made of letters, digits and underscores, which holds for a new case's name as
// well.
INSTANTIATE_TEST_SUITE_P(
    Peers, SilentPeer,
    ::testing::Values(SilentCase{"UnansweredConnect", SilentCase::Peer::UnansweredConnect, SshStep::Connect, true},
                      SilentCase{"NeverGreets", SilentCase::Peer::NeverGreets, SshStep::Handshake, false},
                      SilentCase{"NoNameService", SilentCase::Peer::NoNameService, SshStep::Target, false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
