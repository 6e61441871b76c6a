/*
 * Serves router sessions over TCP on the loopback address. The constructor opens the listener and
 * starts an acceptor thread, which gives each connection a thread that passes bytes between its
 * socket and a RouterSession. Both kinds of thread wait in short polls, so a stop request is
 * noticed within about StopCheckMs. Shutdown depends on the order: first the acceptor, then the
 * sessions, then the listening socket.
 */
#include "labrouter/LabRouterServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// How often a waiting thread looks whether the server stops.
constexpr int StopCheckMs = 200;
// A session nobody types in for this long is closed, as a vty's exec-timeout does.
constexpr auto IdleLimit = std::chrono::minutes(10);

bool SendAll(int fd, const QByteArray &bytes)
{
    // send() may take only part: if 3000 of 5000 bytes go out, the next call starts at offset
    // 3000. MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
    // SIGPIPE.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

// Waits for `fd` to be readable: false once the server stops or the session idles too long.
bool AwaitInput(int fd, const std::stop_token &stopping, std::chrono::steady_clock::time_point idleUntil)
{
    while (!stopping.stop_requested() && std::chrono::steady_clock::now() < idleUntil) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, StopCheckMs);
        // A hangup or socket error also makes poll() return above 0; the recv() or accept4() that
        // follows reports it.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

void Serve(std::stop_token stopping, int fd, SharedConfiguration &shared, std::shared_ptr<std::atomic<bool>> ended)
{
    RouterSession session(shared);
    bool open = SendAll(fd, session.start());
    char buffer[4096];
    // The deadline is computed anew on each pass, so the limit runs from the last bytes received,
    // not from the start of the session.
    while (open && !session.ended() && AwaitInput(fd, stopping, std::chrono::steady_clock::now() + IdleLimit)) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        open = SendAll(fd, session.receive(QByteArray(buffer, static_cast<qsizetype>(count))));
    }
    ::close(fd);
    *ended = true;
}

}  // namespace

LabRouterServer::LabRouterServer(uint16_t port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || ::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0) {
        // Saved first, since close() may overwrite errno. The close is needed here because the
        // destructor does not run when a constructor throws.
        const int error = errno;
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error)
                                 + (error == EADDRINUSE ? " (is another lab router running? choose another port)"
                                    : error == EACCES   ? " (ports below 1024 need root: choose another port)"
                                                        : ""));
    }
    // Started last, when the listener is ready for accept().
    acceptor_ = std::jthread([this](std::stop_token stopping) { accept(stopping); });
}

LabRouterServer::~LabRouterServer()
{
    acceptor_.request_stop();
    // The acceptor adds to sessions_ without a lock, so it must have finished before the list is
    // cleared.
    acceptor_.join();
    // The sessions' threads stop and join as the list goes.
    sessions_.clear();
    ::close(listener_);
}

void LabRouterServer::accept(std::stop_token stopping)
{
    // A deadline of max() is not reached, so only a stop or a failed poll ends the wait.
    while (AwaitInput(listener_, stopping, std::chrono::steady_clock::time_point::max())) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            // Out of descriptors, say: a pause instead of a busy loop.
            if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(StopCheckMs));
            continue;
        }
        // Erasing an entry joins its thread, which is brief because the flag is the last thing
        // Serve sets. Ended sessions stay listed until the next connection arrives.
        sessions_.remove_if([](const Session &session) { return session.ended->load(); });
        auto ended = std::make_shared<std::atomic<bool>>(false);
        // jthread passes its own stop token as Serve's first argument. It copies the others, hence
        // std::ref for the one shared configuration.
        sessions_.push_back({ended, std::jthread(Serve, connection, std::ref(shared_), ended)});
    }
}
