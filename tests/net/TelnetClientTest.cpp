// The client against real peers on 127.0.0.1:23; runs in a private network namespace.
#include "net/NetworkError.h"
#include "net/TelnetClient.h"
#include "net/TelnetProtocol.h"
#include "BusyboxTelnetd.h"
#include "Eventually.h"
#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace telnet;
using Device = ScriptedTelnetDevice;

namespace {

// The first octet sits in the highest byte: 0x7f, 0, 0, 1 is 127.0.0.1.
const Ipv4Address Loopback{0x7f000001};

// The blocks a client hands on, as its owner would keep them.
class BlockRecorder {
public:
    // The handler keeps a pointer to this recorder, so the recorder must outlive the client it is
    // given to. The client calls it on its receiving thread while the test reads, hence the lock.
    TelnetClient::DataHandler handler()
    {
        return [this](const QByteArray &block, std::stop_token) {
            const std::lock_guard lock(mutex_);
            blocks_.push_back(block);
        };
    }
    // Returns a copy made under the lock, so a caller can walk through it while further blocks
    // arrive.
    std::vector<QByteArray> blocks() const
    {
        const std::lock_guard lock(mutex_);
        return blocks_;
    }
    // Must not take the lock itself: blocks() does, and a std::mutex cannot be locked twice by one
    // thread.
    QByteArray all() const
    {
        QByteArray joined;
        for (const QByteArray &block : blocks())
            joined += block;
        return joined;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QByteArray> blocks_;
};

class TelnetClientTest : public ::testing::Test {
protected:
    // As a fixture member it is destroyed after the locals of the test body, and so after the
    // client that calls its handler.
    BlockRecorder recorder;
};

TEST_F(TelnetClientTest, AnswersEveryRequestOfAPeerThatNegotiatesInChunks)
{
    // One answer for each request, in the order of the requests: WILL ECHO and WILL END-OF-RECORD
    // get DO, WILL SUPPRESS-GO-AHEAD gets DONT, DO TERMINAL-TYPE gets WILL, DO WINDOW-SIZE gets
    // WONT, DO ECHO gets WILL. The terminal type itself comes last, since the device asks for it
    // last.
    const QByteArray expected = Bytes({Iac, Do, OptionEcho, Iac, Do, OptionEndOfRecord, Iac, Dont,
                                       OptionSuppressGoAhead, Iac, Will, OptionTerminalType, Iac, Wont,
                                       OptionWindowSize, Iac, Will, OptionEcho})
                                + Bytes({Iac, Sb, OptionTerminalType, TerminalTypeIs}) + "dumb" + Bytes({Iac, Se});
    // Each chunk ends inside a command, and the next goes only once the answer
    // to the last whole request before the cut has arrived: the client has read
    // the chunk on its own.
    Device device({Device::Send(Bytes({Iac, Will, OptionEcho, Iac, Will})), Device::Await(Bytes({Iac, Do, OptionEcho})),
                   Device::Send(Bytes({OptionEndOfRecord, Iac, Will, OptionSuppressGoAhead, Iac, Do})),
                   Device::Await(Bytes({Iac, Dont, OptionSuppressGoAhead})),
                   Device::Send(Bytes({OptionTerminalType, Iac, Do, OptionWindowSize, Iac, Do, OptionEcho})),
                   Device::Await(Bytes({Iac, Will, OptionEcho})),
                   Device::Send(Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend, Iac, Se})),
                   Device::Await(Bytes({Iac, Se})), Device::Send("Banner\r\nlogin: ")});
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);

    // The banner goes only after the last answer, so by now the device has recorded every answer.
    ASSERT_TRUE(Eventually([&] { return recorder.all() == "Banner\r\nlogin: "; }));
    // Compared as hex so that a failure shows readable codes instead of control bytes.
    EXPECT_EQ(device.received(0).toHex(' '), expected.toHex(' '));
}

// The same typed line against two kinds of device; wire is how the line has to arrive there.
struct CarriageReturnCase {
    const char *name;
    bool deviceNegotiates;
    QByteArray wire;
};

void PrintTo(const CarriageReturnCase &c, std::ostream *out)
{
    *out << c.name;
}

class CarriageReturn : public ::testing::TestWithParam<CarriageReturnCase> {};

TEST_P(CarriageReturn, IsCrAloneOnceThePeerSentACommand)
{
    const CarriageReturnCase &c = GetParam();
    // Without negotiation both strings stay empty, so the device sends the bare prompt and the
    // client has nothing to answer.
    const QByteArray negotiation = c.deviceNegotiates ? Bytes({Iac, Will, OptionEcho}) : QByteArray();
    const QByteArray answer = c.deviceNegotiates ? Bytes({Iac, Do, OptionEcho}) : QByteArray();
    Device device({Device::Send(negotiation + "Router>")});
    BlockRecorder recorder;
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);
    // The prompt comes after the command, so once it is here the command has been seen.
    ASSERT_TRUE(Eventually([&] { return recorder.all() == "Router>"; }));

    for (const char character : QByteArray("sh ver\r"))
        client.sendCharacter(character);

    // Waits for the tail, because the characters are sent singly and may arrive in pieces. The
    // comparison of the whole then shows that the answer came before them and that nothing else
    // was sent.
    ASSERT_TRUE(Eventually([&] { return device.received(0).endsWith(c.wire); }));
    EXPECT_EQ(device.received(0), answer + c.wire);
}

INSTANTIATE_TEST_SUITE_P(Devices, CarriageReturn,
                         ::testing::Values(CarriageReturnCase{"AfterNegotiation", true, "sh ver\r"},
                                           CarriageReturnCase{"DeviceThatNeverNegotiated", false, "sh ver\r\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetClientTest, HandsOnTheDataBeforeAnEndOfRecordAsABlockOfItsOwn)
{
    Device device({Device::Send("first" + Bytes({Iac, Eor}) + "second")});
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);

    // all() joins the blocks and so hides where they were cut; it only tells that everything has
    // arrived. The cut is checked on the first block alone, as the number of blocks that "second"
    // comes in depends on how the bytes are read.
    ASSERT_TRUE(Eventually([&] { return recorder.all() == "firstsecond"; }));
    EXPECT_EQ(recorder.blocks().front(), "first");
}

TEST_F(TelnetClientTest, HandsOnAMegabyteWithoutLineBreakWholeInBoundedBlocks)
{
    const QByteArray megabyte(1024 * 1024, 'x');
    Device device({Device::Send(megabyte)});
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);

    // Polls the size first and compares the contents once afterwards. The number of blocks is left
    // open, because it depends on the reads; only the upper bound holds for each of them.
    ASSERT_TRUE(Eventually([&] { return recorder.all().size() == megabyte.size(); }));
    EXPECT_EQ(recorder.all(), megabyte);
    for (const QByteArray &block : recorder.blocks())
        EXPECT_LE(block.size(), TelnetProtocol::MaxBlockSize);
}

TEST_F(TelnetClientTest, NoticesAPeerThatClosesInTheMiddleOfNegotiation)
{
    // The connection ends between WILL and its option. The two bytes are an unfinished command, so
    // they must not turn up as data, which the check for no blocks at the end confirms.
    Device device({Device::Send(Bytes({Iac, Will})), Device::Close()});
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);

    // The client sends nothing before this, so the end has to be noticed by its receiving side.
    ASSERT_TRUE(Eventually([&] { return !client.isConnected(); }));
    EXPECT_THROW(client.sendCharacter('a'), NetworkError);
    EXPECT_TRUE(recorder.blocks().empty());
}

// How the peer ends the connection, and what the owner is told after the last block.
struct PeerEnd {
    const char *name;
    Device::Step end;
    // The errno value handed to the owner: 0 for an orderly close, ECONNRESET for a reset.
    int error;
};

void PrintTo(const PeerEnd &c, std::ostream *out)
{
    *out << c.name;
}

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class TelnetClientPeerEnd : public TelnetClientTest, public ::testing::WithParamInterface<PeerEnd> {};

TEST_P(TelnetClientPeerEnd, IsToldOnceAfterTheLastBlockWithHowItEnded)
{
    // The pause lets the block arrive before a reset could overtake it.
    Device device({Device::Send("bye"), Device::Pause(std::chrono::milliseconds(200)), GetParam().end});
    std::atomic<int> ends = 0;
    // Starts at -1, which is neither of the expected values, so a value that was never set cannot
    // pass.
    std::atomic<int> error = -1;
    QByteArray handedOnBeforeTheEnd;
    // The order inside the callback matters: ends is raised last, so once the test sees it above
    // 0, the other two are written and the plain QByteArray can be read without a lock. These
    // variables stand before the client because its callback refers to them.
    TelnetClient client(recorder.handler(), TelnetClient::DefaultConnectTimeout, [&](int why) {
        handedOnBeforeTheEnd = recorder.all();
        error = why;
        ++ends;
    });
    client.connectTo(Loopback);

    ASSERT_TRUE(Eventually([&] { return ends > 0; }));
    EXPECT_EQ(handedOnBeforeTheEnd, "bye");
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(client.isConnected());
    // Disconnecting after the peer has already ended the connection must not produce a second
    // report.
    client.disconnect();
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Peers, TelnetClientPeerEnd,
                         ::testing::Values(PeerEnd{"ClosesInOrder", Device::Close(), 0},
                                           PeerEnd{"Resets", Device::Reset(), ECONNRESET}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetClientTest, IsNotToldOfAnEndItAskedFor)
{
    Device device({Device::Send("Router>")});
    std::atomic<int> ends = 0;
    TelnetClient client(recorder.handler(), TelnetClient::DefaultConnectTimeout, [&](int) { ++ends; });
    client.connectTo(Loopback);
    ASSERT_TRUE(Eventually([&] { return recorder.all() == "Router>"; }));

    // Joins the receiving thread: whatever it would tell, it has told.
    client.disconnect();

    EXPECT_EQ(ends, 0);
}

TEST_F(TelnetClientTest, DisconnectTellsASilentPeer)
{
    // Without steps the device sends nothing, so the client's receiving side has no data to wake
    // it when disconnect() is called.
    Device device;
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);
    ASSERT_TRUE(client.isConnected());

    client.disconnect();

    EXPECT_FALSE(client.isConnected());
    ASSERT_TRUE(Eventually([&] { return device.closedByClient(0); }));
    EXPECT_THROW(client.sendCharacter('a'), NetworkError);
}

TEST_F(TelnetClientTest, ConnectingAgainClosesTheFirstConnection)
{
    Device device({Device::Send("hello>")});
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);
    // No disconnect() in between: connectTo() itself has to give up the connection it already
    // holds.
    client.connectTo(Loopback);

    // The device serves one connection after the other: the second only once the first has ended.
    ASSERT_TRUE(Eventually([&] { return device.connectionCount() == 2; }));
    // Needs no waiting: the second connection is counted only after the first, number 0, has
    // ended.
    EXPECT_TRUE(device.closedByClient(0));
    EXPECT_TRUE(client.isConnected());
}

TEST_F(TelnetClientTest, AHandlerMayDisconnectFromTheReceivingThread)
{
    Device device({Device::Send("Router>")});
    // The handler needs the client, which does not exist yet when the lambda is written. The
    // pointer is set before connectTo(), and no data can reach the handler earlier than that.
    TelnetClient *self = nullptr;
    // This disconnect() runs on the receiving thread itself. A thread cannot join itself, so here
    // the call cannot wait for that thread as it does when it comes from outside.
    TelnetClient client([&](const QByteArray &, std::stop_token) { self->disconnect(); });
    self = &client;
    client.connectTo(Loopback);

    ASSERT_TRUE(Eventually([&] { return device.closedByClient(0); }));
    EXPECT_FALSE(client.isConnected());
}

TEST_F(TelnetClientTest, DisconnectEndsAHandlerThatWaitsForTheDisconnectingThread)
{
    Device device({Device::Send("Router>")});
    std::mutex mutex;
    // The _any variant is needed because its wait() takes a stop token.
    std::condition_variable_any never;
    bool handlerWaiting = false;
    TelnetClient client([&](const QByteArray &, std::stop_token stopping) {
        std::unique_lock lock(mutex);
        handlerWaiting = true;
        // The predicate is never true and nobody notifies, so a stop request is the one way out of
        // this wait.
        never.wait(lock, stopping, [] { return false; });
    });
    client.connectTo(Loopback);
    // wait() releases the mutex. When the test gets the lock and finds the flag set, the handler
    // is therefore already waiting and not just about to.
    ASSERT_TRUE(Eventually([&] {
        const std::lock_guard lock(mutex);
        return handlerWaiting;
    }));

    // Has to request the stop before it joins the receiving thread. If it joined first, the
    // handler would wait for the stop and this thread for the handler, and the test would hang.
    client.disconnect();

    ASSERT_TRUE(Eventually([&] { return device.closedByClient(0); }));
}

TEST_F(TelnetClientTest, ARealServerGivesItsPromptAndRunsACommand)
{
    BusyboxTelnetd server;
    TelnetClient client(recorder.handler());
    client.connectTo(Loopback);
    ASSERT_TRUE(Eventually([&] { return recorder.all().endsWith("# "); })) << recorder.all().toStdString();

    // The shell computes 6*7, so "tessaly-42" appears only in the command's output. The echo of
    // the typed line contains "$((6*7))" instead and cannot satisfy the check below by mistake.
    for (const char character : QByteArray("echo tessaly-$((6*7))\r"))
        client.sendCharacter(character);

    ASSERT_TRUE(Eventually([&] { return recorder.all().contains("\ntessaly-42\r\n"); }))
        << recorder.all().toStdString();
}

TEST_F(TelnetClientTest, ConnectToAPortWithoutListenerFailsWithTheSystemsMessage)
{
    TelnetClient client(recorder.handler());
    try {
        // No device is created in this test, so port 23 of the private namespace has no listener
        // and the kernel refuses at once.
        client.connectTo(Loopback);
        FAIL() << "connected to a port nobody listens on";
    } catch (const NetworkError &error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
    EXPECT_FALSE(client.isConnected());
}

// A listener whose queue is full drops further connection requests unanswered.
class UnansweredListener {
public:
    UnansweredListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(23);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 0);
        // Linux still queues one connection at a backlog of 0. Nobody accepts here, so the fillers
        // take up that place and keep it for the lifetime of this object.
        for (int &filler : fillers_) {
            // Non-blocking, because a filler that finds the queue full gets no answer either, and
            // a blocking connect() would hold up the constructor.
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~UnansweredListener()
    {
        for (const int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }

private:
    int listener_;
    int fillers_[2];
};

TEST_F(TelnetClientTest, ConnectThatIsNeverAnsweredEndsAtTheTimeOut)
{
    UnansweredListener listener;
    // A short limit keeps the test quick; the kernel by itself would go on repeating an unanswered
    // request for far longer.
    TelnetClient client(recorder.handler(), std::chrono::milliseconds(300));
    try {
        client.connectTo(Loopback);
        FAIL() << "connected through a full queue";
    } catch (const NetworkError &error) {
        // The text the system has for ETIMEDOUT, so a time-out of the client's own reads the same
        // as one reported by the kernel.
        EXPECT_STREQ(error.what(), "Connection timed out");
    }
}

}  // namespace
