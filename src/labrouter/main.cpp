// tessaly-lab-router [--port N]
//
// A practice router for the manual's Quick start: a Telnet server on
// 127.0.0.1 only, that logs in user "admin" with password "lab-pass" and
// answers as a small IOS router (see RouterSession.h). Needs no account and no
// root; Ctrl+C stops it. Its configuration lives while it runs.
#include "labrouter/RouterSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr uint16_t DefaultPort = 2323;
// A session nobody types in for this long is closed, as a vty's exec-timeout does.
constexpr int IdleLimitMs = 10 * 60 * 1000;

bool SendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

void Serve(int fd, SharedConfiguration &shared)
{
    RouterSession session(shared);
    bool open = SendAll(fd, session.start());
    char buffer[4096];
    while (open && !session.ended()) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, IdleLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        open = SendAll(fd, session.receive(QByteArray(buffer, static_cast<qsizetype>(count))));
    }
    ::close(fd);
}

int Usage(const char *program, FILE *to, int status)
{
    std::fprintf(to,
                 "usage: %s [--port N]\n"
                 "A practice router for Tessaly's Quick start: Telnet on 127.0.0.1, port %u unless N (1-65535)\n"
                 "is given; user %s, password %s. Ctrl+C stops it.\n",
                 program, DefaultPort, RouterSession::Username.constData(), RouterSession::Password.constData());
    return status;
}

}  // namespace

int main(int argc, char *argv[])
{
    uint16_t port = DefaultPort;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h")
            return Usage(argv[0], stdout, 0);
        if (option != "--port" || index + 1 == argc)
            return Usage(argv[0], stderr, 2);
        bool isNumber = false;
        const int number = QByteArray(argv[++index]).toInt(&isNumber);
        if (!isNumber || number < 1 || number > 65535) {
            std::fprintf(stderr, "%s: the port \"%s\" is not a number from 1 to 65535\n", argv[0], argv[index]);
            return 2;
        }
        port = static_cast<uint16_t>(number);
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Loopback only: the router's password is in the manual.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%u: %s%s\n", argv[0], port, std::strerror(error),
                     error == EADDRINUSE ? " (is another lab router running? choose another port with --port)"
                     : error == EACCES   ? " (ports below 1024 need root: choose another port with --port)"
                                         : "");
        return 1;
    }
    std::printf("Tessaly's lab router listens on 127.0.0.1:%u (Telnet). User %s, password %s. Ctrl+C stops it.\n",
                port, RouterSession::Username.constData(), RouterSession::Password.constData());
    std::fflush(stdout);

    SharedConfiguration shared;
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
            return 1;
        }
        // The configuration outlives every session: the process ends only by a signal.
        std::thread(Serve, connection, std::ref(shared)).detach();
    }
}
