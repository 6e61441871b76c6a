#pragma once

#include "net/Ipv4Address.h"
#include "net/TcpConnection.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// A Telnet client for one connection at a time: connects, answers the peer's
// option negotiation on a receiving thread of its own, hands each data block
// to its owner there, sends typed characters and disconnects telling the peer.
//
// Threads: connectTo, disconnect and the destructor belong to the owner's
// thread. The data handler runs on the receiving thread, in order; it may call
// sendCharacter and disconnect, never the destructor. A handler that waits
// for another thread must wait with the stop token it is given: disconnect
// requests a stop before it joins the receiving thread, so waiting for the
// very thread that disconnects cannot dead-lock. The handler must not throw.
// The ended handler, if given, runs on the receiving thread after the last
// block when the connection ended without disconnect being asked, with 0 when
// the peer closed it in order and the system's error number when it broke
// (a reset, say); the same rules hold for it.
class TelnetClient {
public:
    using DataHandler = std::function<void(const QByteArray &block, std::stop_token stopping)>;
    using EndedHandler = std::function<void(int error)>;

    static constexpr uint16_t DefaultPort = 23;
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{10'000};
    // A peer that stops reading fails a send after this long instead of holding the sender.
    static constexpr std::chrono::milliseconds SendTimeout{10'000};

    explicit TelnetClient(DataHandler onData, std::chrono::milliseconds connectTimeout = DefaultConnectTimeout,
                          EndedHandler onEnded = {});
    ~TelnetClient();
    TelnetClient(const TelnetClient &) = delete;
    TelnetClient &operator=(const TelnetClient &) = delete;

    // Ends an earlier connection, then connects and starts receiving. Throws
    // NetworkError with the system's description when the connect fails.
    void connectTo(Ipv4Address address, uint16_t port = DefaultPort);
    // False once disconnected or once the peer has closed the connection.
    bool isConnected() const { return connected_; }
    // The peer echoes what it receives, as agreed in the option negotiation so far.
    bool peerEchoes() const { return peerEchoes_; }
    // Writes one character (carriage return as TelnetProtocol::encodeCharacter
    // says). Throws NetworkError when not connected or the write fails.
    void sendCharacter(char character);
    // Closes the connection in order, so the peer sees its end, and stops the
    // receiving thread (from the handler: lets it end after the handler returns).
    // Harmless when not connected.
    void disconnect() noexcept;

private:
    void receive(std::stop_token stopping, int fd);
    void writeAll(int fd, const QByteArray &bytes);

    DataHandler onData_;
    EndedHandler onEnded_;
    const std::chrono::milliseconds connectTimeout_;
    SocketHandle socket_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> peerSentCommand_{false};
    std::atomic<bool> peerEchoes_{false};
    // Option answers from the receiving thread and typed characters must not interleave.
    std::mutex writeMutex_;
    // Made before the receiving thread starts, so the thread never touches the members below.
    std::stop_source stopping_;
    std::thread receiver_;
};
