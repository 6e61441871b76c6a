/*
 * Owns socket descriptors and opens IPv4 TCP connections in two ways. StartConnectTcp launches a
 * non-blocking connect whose end the caller awaits and then reads with ConnectOutcome. ConnectTcp
 * is built from the same pieces, with AwaitConnect between them, and hands back a blocking socket.
 * Failures are thrown as NetworkError, and the local SocketHandle closes the descriptor while the
 * exception unwinds.
 */
#include "net/TcpConnection.h"

#include "net/NetworkError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

SocketHandle &SocketHandle::operator=(SocketHandle &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int SocketHandle::release()
{
    const int fd = fd_;
    // The handle forgets the descriptor as it gives it away, so a moved-from handle closes nothing
    // and a second close() has no effect.
    fd_ = -1;
    return fd;
}

void SocketHandle::close()
{
    if (fd_ >= 0)
        ::close(release());
}

namespace {

[[noreturn]] void ThrowSystemError(int error)
{
    throw NetworkError(SystemErrorText(error));
}

// Waits for a non-blocking connect to finish; the connect's own error, or ETIMEDOUT.
int AwaitConnect(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        using std::chrono::milliseconds;
        // Worked out anew each round so that signals cannot stretch the wait: with a timeout of
        // 1000 ms and an interruption after 300 ms, the next poll gets at most 700 ms.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        pollfd watched{fd, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        if (ready == 0)
            return ETIMEDOUT;
        return ConnectOutcome(fd);
    }
}

}  // namespace

int ConnectOutcome(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the outcome should be fetched once and kept.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        return errno;
    return error;
}

SocketHandle StartConnectTcp(Ipv4Address address, uint16_t port)
{
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isOpen())
        ThrowSystemError(errno);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address.value);
    // EINPROGRESS is the normal answer of a non-blocking connect, not a failure.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&peer), sizeof peer) < 0 && errno != EINPROGRESS)
        ThrowSystemError(errno);
    return socket;
}

SocketHandle ConnectTcp(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout)
{
    SocketHandle socket = StartConnectTcp(address, port);
    if (const int error = AwaitConnect(socket.fd(), timeout))
        ThrowSystemError(error);
    // Only the non-blocking flag is taken out; the other status flags stay as they were.
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        ThrowSystemError(errno);
    return socket;
}
