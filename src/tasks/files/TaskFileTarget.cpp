/*
 * Turns a task's target text into a dotted IPv4 address, or into words saying why there is none. A
 * text that already is an address returns at once; a host name goes to getaddrinfo on a detached
 * thread, while the caller waits on a condition variable for at most the limit. Both sides hold
 * the same Lookup, whose mutex guards the flag and the result.
 */
#include "tasks/files/TaskFileTarget.h"

#include "net/Ipv4Address.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// One lookup, shared by the waiting caller and the thread that resolves, so
// either may be the last to let go of it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::variant<QByteArray, QString> result;
};

std::variant<QByteArray, QString> Resolve(const QByteArray &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (code != 0)
        return QString::fromLocal8Bit(::gai_strerror(code));
    // Stands as the answer unless the loop below finds an AF_INET entry.
    std::variant<QByteArray, QString> result = QStringLiteral("the name has no IPv4 address");
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            result = Ipv4Address{ntohl(address->sin_addr.s_addr)}.dotted();
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace

std::variant<QByteArray, QString> TaskTargetAddress(const QByteArray &target, std::chrono::milliseconds limit)
{
    if (const auto address = ParseWholeIpv4Address(target))
        return address->dotted();
    if (std::any_of(target.begin(), target.end(), [](char c) { return uchar(c) <= ' ' || c == '\x7f'; }))
        return QStringLiteral("it holds a blank or a control character");
    auto lookup = std::make_shared<Lookup>();
    // The captures are copies: after a timeout the caller returns while this thread still runs, so
    // it can hold no reference into the caller's frame.
    std::thread([lookup, target] {
        auto result = Resolve(target);
        const std::lock_guard lock(lookup->mutex);
        lookup->result = std::move(result);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious wakeups.
    if (!lookup->done.wait_for(lock, limit, [&] { return lookup->finished; }))
        return QStringLiteral("no answer from the name service within %1 s").arg(limit.count() / 1000.0);
    return lookup->result;
}
