#pragma once

// A listening socket on 127.0.0.1 that never accepts: the kernel completes
// the handshake, and the greeting never comes. A mail server that takes the
// connection and falls silent, for tests in a private network namespace.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

class SilentListener {
public:
    explicit SilentListener(uint16_t port = 25) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port << "; run under tests/net/in_private_network.sh";
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

private:
    int fd_;
};
