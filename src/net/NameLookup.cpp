/*
 * Resolves a host name on a detached thread and hands the answer over through state that the
 * thread and the lookup object own together. The thread stores the answer under the mutex, then
 * writes one byte to a pipe; the owner waits on the read end and fetches the answer. Nothing here
 * reads that byte, so the descriptor stays readable once the answer is in.
 */
#include "net/NameLookup.h"

#include "net/NetworkError.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

struct NameLookup::Shared {
    Shared()
    {
        if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw NetworkError(SystemErrorText(errno));
    }
    ~Shared()
    {
        for (const int fd : pipe)
            ::close(fd);
    }
    std::mutex mutex;
    std::optional<std::variant<Ipv4Address, QString>> result;
    // Read end for the waiting side; a byte on the write end says the answer is in.
    int pipe[2];
};

namespace {

QString Quoted(const QByteArray &text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

std::variant<Ipv4Address, QString> Resolve(const QByteArray &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type avoids getting each address again for other types.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    // Both texts go in through one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    if (code != 0)
        return QStringLiteral("the host name %1 does not resolve: %2")
            .arg(Quoted(name), QString::fromLocal8Bit(::gai_strerror(code)));
    // This text stands unless the loop finds an IPv4 entry.
    std::variant<Ipv4Address, QString> result =
        QStringLiteral("the host name %1 has no IPv4 address").arg(Quoted(name));
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            result = Ipv4Address{ntohl(address->sin_addr.s_addr)};
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace

NameLookup::NameLookup(const QByteArray &name) : name_(name), shared_(std::make_shared<Shared>())
{
    // The lambda captures copies and not the object itself, which may be destroyed before the
    // lookup ends.
    std::thread([shared = shared_, name] {
        // Resolved before locking, so result() never waits for the name service.
        auto answer = Resolve(name);
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(answer);
        const char done = 1;
        [[maybe_unused]] const ssize_t written = ::write(shared->pipe[1], &done, 1);
    }).detach();
}

// Drops one reference without joining; the pipe closes when the last owner lets go.
NameLookup::~NameLookup() = default;

int NameLookup::readyFd() const
{
    return shared_->pipe[0];
}

std::optional<std::variant<Ipv4Address, QString>> NameLookup::result() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->result;
}
