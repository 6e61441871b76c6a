/*
 * Plays a script of sends, waits and closes to TCP clients and records what they send back. The
 * constructor binds and listens on the caller's thread, then starts a server thread that accepts
 * connections and runs play() on each, either itself or on one more thread per connection. The
 * playing threads and the test share connections_ and released_, both guarded by mutex_. Waiting
 * for input is cut into short polls, between which the loops look for a stop request.
 */
#include "ScriptedTelnetDevice.h"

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

// The longest one wait for input lasts, and so about how late a polling loop notices a stop
// request.
constexpr int PollMilliseconds = 20;
constexpr auto AwaitLimit = std::chrono::seconds(10);

// Also true on a hang-up or a socket error, which poll reports unasked; the accept or recv that
// follows then tells what happened.
bool Readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, PollMilliseconds) > 0;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error return instead of a SIGPIPE, which would end the whole test process.
void SendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;  // the client went; what it received is what counts
        sent += count;
    }
}

}  // namespace

ScriptedTelnetDevice::ScriptedTelnetDevice(std::vector<Step> script, uint16_t port, const char *address,
                                           Serving serving)
    : script_(std::move(script)), serving_(serving)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets the next device bind the same port while connections of an earlier one still linger in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in listening{};
    listening.sin_family = AF_INET;
    listening.sin_port = htons(port);
    const bool parsed = ::inet_pton(AF_INET, address, &listening.sin_addr) == 1;
    // inet_pton reports malformed text by its return value without setting errno, which the
    // message below is made from.
    if (!parsed)
        errno = EINVAL;
    if (!parsed || ::bind(listener_, reinterpret_cast<sockaddr *>(&listening), sizeof listening) < 0
        || ::listen(listener_, serving == Serving::AllAtOnce ? SOMAXCONN : 4) < 0) {
        // Copied before close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        throw std::runtime_error("scripted device cannot listen on " + std::string(address) + ":"
                                 + std::to_string(port) + ": " + reason
                                 + " (run the test through in_private_network.sh as root)");
    }
    // Started last, when the socket listens and all members exist: serve() uses sessions_, which
    // is declared after server_.
    server_ = std::jthread([this](std::stop_token stopping) { serve(stopping); });
}

ScriptedTelnetDevice::~ScriptedTelnetDevice()
{
    // Sessions hold a copy of this same stop token, so the one request reaches them too. The
    // server thread is joined first, since it alone adds to sessions_; clearing that vector then
    // joins each session, and the listener closes when no thread uses it.
    server_.request_stop();
    server_.join();
    sessions_.clear();
    ::close(listener_);
}

void ScriptedTelnetDevice::serve(std::stop_token stopping)
{
    while (!stopping.stop_requested()) {
        if (!Readable(listener_))
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int index;
        {
            const std::lock_guard lock(mutex_);
            // Connections are passed on by index, not by reference, because a later emplace_back
            // may move the vector's elements.
            index = static_cast<int>(connections_.size());
            connections_.emplace_back();
        }
        if (serving_ == Serving::AllAtOnce) {
            sessions_.emplace_back([this, fd, index, stopping] {
                play(fd, index, stopping);
                ::close(fd);
            });
            continue;
        }
        play(fd, index, stopping);
        ::close(fd);
    }
}

void ScriptedTelnetDevice::play(int fd, int index, std::stop_token stopping)
{
    // Where the next Await starts looking. If "admin" is found at 0, this becomes 5, so the same
    // bytes cannot satisfy a second Await.
    qsizetype searchFrom = 0;
    for (const Step &step : script_) {
        switch (step.kind) {
        case Step::Kind::Send:
            SendAll(fd, step.bytes);
            break;
        case Step::Kind::Await:
            if (!awaitReceived(fd, index, step.bytes, searchFrom, stopping))
                return;
            break;
        case Step::Kind::Hold:
            if (!awaitRelease(stopping))
                return;
            break;
        case Step::Kind::Pause:
            std::this_thread::sleep_for(step.duration);
            break;
        case Step::Kind::CloseSending:
            ::shutdown(fd, SHUT_WR);
            break;
        case Step::Kind::Close:
            // Returning is enough: the caller closes the descriptor after play().
            return;
        case Step::Kind::Reset: {
            // A zero linger makes the close send RST instead of FIN.
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            return;
        }
        case Step::Kind::SendUntilClosed:
            do
                SendAll(fd, step.bytes);
            while (!stopping.stop_requested() && readSome(fd, index));
            return;
        }
    }
    // The script is done: keep recording until the client closes.
    while (!stopping.stop_requested() && readSome(fd, index)) {
    }
}

bool ScriptedTelnetDevice::awaitReceived(int fd, int index, const QByteArray &bytes, qsizetype &searchFrom,
                                         std::stop_token stopping)
{
    const auto deadline = std::chrono::steady_clock::now() + AwaitLimit;
    while (!stopping.stop_requested() && std::chrono::steady_clock::now() < deadline) {
        {
            // Looks before it reads, since the bytes may have come together with those of an
            // earlier step. The lock ends with this block because readSome() takes the same mutex.
            const std::lock_guard lock(mutex_);
            const qsizetype found = connections_[index].received.indexOf(bytes, searchFrom);
            if (found >= 0) {
                searchFrom = found + bytes.size();
                return true;
            }
        }
        if (!readSome(fd, index))
            return false;
    }
    return false;
}

void ScriptedTelnetDevice::release()
{
    const std::lock_guard lock(mutex_);
    // Stays set, so later Hold steps, on this connection or another, pass at once.
    released_ = true;
    releasedChanged_.notify_all();
}

bool ScriptedTelnetDevice::awaitRelease(std::stop_token stopping)
{
    std::unique_lock lock(mutex_);
    // Gives the predicate's value: true at once if release() came first, false when the time runs
    // out or a stop is requested before it.
    return releasedChanged_.wait_for(lock, stopping, AwaitLimit, [&] { return released_; });
}

bool ScriptedTelnetDevice::readSome(int fd, int index)
{
    // Nothing to read yet is no end of stream, so callers go on and check their own limits.
    if (!Readable(fd))
        return true;
    char buffer[4096];
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    const std::lock_guard lock(mutex_);
    if (count <= 0) {
        connections_[index].closedByClient = count == 0;  // an orderly end, not a reset
        return false;
    }
    connections_[index].received.append(buffer, count);
    return true;
}

int ScriptedTelnetDevice::connectionCount() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
}

QByteArray ScriptedTelnetDevice::received(int connection) const
{
    const std::lock_guard lock(mutex_);
    // A copy made under the lock, as the playing thread may still append. A connection not
    // accepted yet reads as empty, so a test can ask early and ask again.
    return connection < static_cast<int>(connections_.size()) ? connections_[connection].received : QByteArray();
}

bool ScriptedTelnetDevice::closedByClient(int connection) const
{
    const std::lock_guard lock(mutex_);
    return connection < static_cast<int>(connections_.size()) && connections_[connection].closedByClient;
}
