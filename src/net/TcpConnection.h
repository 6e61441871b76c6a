#pragma once

#include "net/Ipv4Address.h"

#include <chrono>
#include <cstdint>

// An owned socket descriptor, closed when it goes.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) : fd_(fd) {}
    SocketHandle(SocketHandle &&other) noexcept : fd_(other.release()) {}
    SocketHandle &operator=(SocketHandle &&other) noexcept;
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    ~SocketHandle() { close(); }

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    void close();

private:
    int fd_ = -1;
};

// Opens a blocking IPv4 stream socket connected to `address`. Throws NetworkError
// with the system's description when the connect fails or takes longer than `timeout`.
SocketHandle ConnectTcp(Ipv4Address address, uint16_t port, std::chrono::milliseconds timeout);

// Starts connecting a non-blocking IPv4 stream socket to `address` and
// returns it at once; the connect is done, or fails, once the socket turns
// writable (see ConnectOutcome). Throws NetworkError with the system's
// description when the connect fails at once.
SocketHandle StartConnectTcp(Ipv4Address address, uint16_t port);
// For a socket from StartConnectTcp that turned writable: 0 when connected,
// else the connect's error number.
int ConnectOutcome(int fd);
