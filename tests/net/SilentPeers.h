#pragma once

// Peers that never answer, for connects that must stay pending without
// holding anyone: only on loopback, inside the test's private network.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// A TCP port on 127.0.0.1 whose connects are never answered: it listens with
// no room for a connection it has not accepted, and one connection of its
// own fills that room, so the kernel drops every later SYN as an overloaded
// server does. The port is free when `port` is 0.
class UnansweredConnects {
public:
    explicit UnansweredConnects(uint16_t port = 0)
        : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), filler_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ok_ = listener_ >= 0 && filler_ >= 0
              && ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
              && ::listen(listener_, 0) == 0
              && ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0
              && ::connect(filler_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        port_ = ntohs(address.sin_port);
    }
    ~UnansweredConnects()
    {
        ::close(filler_);
        ::close(listener_);
    }
    UnansweredConnects(const UnansweredConnects &) = delete;
    UnansweredConnects &operator=(const UnansweredConnects &) = delete;

    bool ok() const { return ok_; }
    uint16_t port() const { return port_; }
    // "127.0.0.1:PORT", as a user types it.
    QByteArray target() const { return "127.0.0.1:" + QByteArray::number(port_); }

private:
    int listener_;
    int filler_;
    bool ok_ = false;
    uint16_t port_ = 0;
};

// The system's first name server, silent: a UDP socket on its address and
// port 53 that takes every query and answers none. The address joins the
// loopback device unless it is a 127.x.y.z already.
class SilentNameServer {
public:
    SilentNameServer()
    {
        const QByteArray server = FirstNameServer();
        in_addr address{};
        if (::inet_pton(AF_INET, server.constData(), &address) != 1) {
            whyNot_ = "the first name server is no IPv4 address: " + server;
            return;
        }
        if (!server.startsWith("127.")) {
            const QStringList joinLoopback{"addr", "replace", QString::fromLatin1(server + "/32"), "dev", "lo"};
            if (QProcess::execute(QStringLiteral("ip"), joinLoopback) != 0) {
                whyNot_ = "cannot give the loopback device the address " + server;
                return;
            }
        }
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(53);
        where.sin_addr = address;
        if (::bind(fd_, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0)
            whyNot_ = "cannot listen on " + server + ":53; run under tests/net/in_private_network.sh";
    }
    ~SilentNameServer() { ::close(fd_); }
    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    // Empty when the server is in place.
    const QByteArray &whyNot() const { return whyNot_; }
    // Whether a query came, waiting at most `milliseconds`.
    bool queried(int milliseconds) const
    {
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, milliseconds) == 1;
    }

private:
    // As the resolver reads it: the first "nameserver", else 127.0.0.1.
    static QByteArray FirstNameServer()
    {
        QFile file(QStringLiteral("/etc/resolv.conf"));
        if (file.open(QIODevice::ReadOnly)) {
            const QRegularExpression line(QStringLiteral("^\\s*nameserver\\s+(\\S+)"),
                                          QRegularExpression::MultilineOption);
            const QRegularExpressionMatch match = line.match(QString::fromLatin1(file.readAll()));
            if (match.hasMatch())
                return match.captured(1).toLatin1();
        }
        return "127.0.0.1";
    }

    int fd_ = -1;
    QByteArray whyNot_;
};
