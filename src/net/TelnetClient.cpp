/*
 * Runs one Telnet connection on a receiving thread, which reads the socket, feeds a
 * TelnetProtocol, writes its negotiation answers and passes the data blocks to the handler. Typed
 * characters go out through the same writeAll, whose mutex keeps the two writers apart. connectTo
 * ends any earlier connection first, so an old receiver is joined before a new one starts. Atomic
 * flags carry what the receiver learns about the peer to the other threads.
 */
#include "net/TelnetClient.h"

#include "net/NetworkError.h"
#include "net/TelnetProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <cerrno>

namespace {

// The client whose receiving thread this is, if any: a handler that disconnects
// must not join its own thread.
thread_local const TelnetClient *ReceivingFor = nullptr;

bool InputWaiting(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

// Splits the timeout because timeval wants whole seconds and the rest in microseconds: 2500 ms
// becomes 2 s and 500000 µs.
void SetSendTimeout(int fd, std::chrono::milliseconds timeout)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
    timeval limit{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>(micros.count())};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

TelnetClient::TelnetClient(DataHandler onData, std::chrono::milliseconds connectTimeout, EndedHandler onEnded)
    : onData_(std::move(onData)), onEnded_(std::move(onEnded)), connectTimeout_(connectTimeout)
{
}

TelnetClient::~TelnetClient()
{
    disconnect();
}

void TelnetClient::connectTo(Ipv4Address address, uint16_t port)
{
    disconnect();
    socket_ = ConnectTcp(address, port, connectTimeout_);
    SetSendTimeout(socket_.fd(), SendTimeout);
    // Reset before the thread starts; done later, this could wipe out what the new receiver has
    // already learned.
    peerSentCommand_ = false;
    peerEchoes_ = false;
    connected_ = true;
    stopping_ = std::stop_source();
    receiver_ = std::thread([this, fd = socket_.fd(), stopping = stopping_.get_token()] {
        ReceivingFor = this;
        receive(stopping, fd);
    });
}

void TelnetClient::disconnect() noexcept
{
    connected_ = false;
    // The stop is requested before the shutdown wakes a blocked recv, so the receiver sees it and
    // does not report the end as the peer's doing.
    stopping_.request_stop();
    if (socket_.isOpen())
        ::shutdown(socket_.fd(), SHUT_RDWR);
    // The socket stays open here, as receive() may still use the descriptor once the handler
    // returns; the next disconnect, also made by connectTo and the destructor, joins and closes
    // it.
    if (ReceivingFor == this)
        return;  // the handler asked; the owner joins later
    if (receiver_.joinable())
        receiver_.join();
    socket_.close();
}

void TelnetClient::receive(std::stop_token stopping, int fd)
{
    TelnetProtocol protocol;
    std::array<char, 16 * 1024> buffer;
    int error = 0;
    while (!stopping.stop_requested()) {
        const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            error = errno;
        if (count <= 0)
            break;
        TelnetProtocol::Received received = protocol.receive(QByteArrayView(buffer.data(), count));
        if (protocol.peerSentCommand())
            peerSentCommand_ = true;
        peerEchoes_ = protocol.peerEchoes();
        if (!received.answer.isEmpty()) {
            try {
                writeAll(fd, received.answer);
            } catch (const NetworkError &) {
                // The next read sees the broken connection.
            }
        }
        for (const QByteArray &block : received.blocks)
            onData_(block, stopping);
        // Text without an end mark, such as a prompt, is handed over as soon as the socket runs
        // dry; while more input waits, it keeps gathering into larger blocks.
        if (!InputWaiting(fd)) {
            if (const QByteArray block = protocol.takePendingData(); !block.isEmpty())
                onData_(block, stopping);
        }
    }
    if (const QByteArray block = protocol.takePendingData(); !block.isEmpty())
        onData_(block, stopping);
    // Cleared before the ended handler runs, so isConnected() is already false there.
    connected_ = false;
    if (!stopping.stop_requested() && onEnded_)
        onEnded_(error);
}

void TelnetClient::sendCharacter(char character)
{
    if (!connected_)
        throw NetworkError(SystemErrorText(ENOTCONN));
    writeAll(socket_.fd(), TelnetProtocol::encodeCharacter(character, peerSentCommand_));
}

void TelnetClient::writeAll(int fd, const QByteArray &bytes)
{
    const std::lock_guard lock(writeMutex_);
    qsizetype written = 0;
    // send may take only part of the bytes, so the loop goes on from where it stopped, holding the
    // lock until the whole sequence is out.
    while (written < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw NetworkError(SystemErrorText(errno));
        written += count;
    }
}
