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
