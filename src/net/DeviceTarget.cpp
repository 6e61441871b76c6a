#include "net/DeviceTarget.h"

#include <QByteArrayList>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

QString Quoted(const QByteArray &text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

// Letters, digits, '-' and '_' in non-empty parts of at most 63 separated by
// dots; '_' is not in the DNS rules for host names, but lab and inventory
// names use it and resolvers pass it on.
bool IsHostName(const QByteArray &text)
{
    if (text.size() > 253)
        return false;
    for (const QByteArray &label : text.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        const bool allowed = std::all_of(label.begin(), label.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        if (!allowed)
            return false;
    }
    return true;
}

// A name whose last part is a number was meant as an address: no top-level
// domain is all digits.
bool LooksLikeAddress(const QByteArray &text)
{
    const QByteArray last = text.mid(text.lastIndexOf('.') + 1);
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::variant<uint16_t, QString> ParsePort(const QByteArray &text)
{
    const QString refusal = QStringLiteral("the port %1 is not a number from 1 to 65535").arg(Quoted(text));
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return refusal;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return refusal;
    return static_cast<uint16_t>(port);
}

// One lookup, shared by the waiting caller and the thread that resolves, so
// either may be the last to let go of it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::variant<Ipv4Address, QString> result;
};

std::variant<Ipv4Address, QString> Resolve(const QByteArray &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (code != 0)
        return QStringLiteral("the host name %1 does not resolve: %2")
            .arg(Quoted(name), QString::fromLocal8Bit(::gai_strerror(code)));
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

std::variant<Ipv4Address, QString> ResolveBounded(const QByteArray &name, std::chrono::milliseconds limit)
{
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name] {
        auto result = Resolve(name);
        const std::lock_guard lock(lookup->mutex);
        lookup->result = std::move(result);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, limit, [&] { return lookup->finished; }))
        return QStringLiteral("no answer from the name service for %1 within %2 s")
            .arg(Quoted(name))
            .arg(limit.count() / 1000.0);
    return lookup->result;
}

}  // namespace

QByteArray DeviceTarget::text(uint16_t defaultPort) const
{
    const QByteArray dotted = address.dotted();
    return port && *port != defaultPort ? dotted + ':' + QByteArray::number(*port) : dotted;
}

std::variant<DeviceTarget, QString> ResolveDeviceTarget(const QByteArray &text, std::chrono::milliseconds limit)
{
    if (text.isEmpty())
        return QStringLiteral("no address or host name is given");
    if (std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) <= ' ' || c == '\x7f'; }))
        return QStringLiteral("it holds a blank or a control character");
    if (text.count(':') > 1)
        return QStringLiteral("it holds more than one \":\"; an IPv6 address is not supported");
    DeviceTarget target;
    QByteArray host = text;
    if (const qsizetype colon = text.indexOf(':'); colon >= 0) {
        host = text.left(colon);
        const auto port = ParsePort(text.mid(colon + 1));
        if (const QString *refusal = std::get_if<QString>(&port))
            return *refusal;
        target.port = std::get<uint16_t>(port);
        if (host.isEmpty())
            return QStringLiteral("no address or host name is given before the port");
    }
    if (const auto address = ParseWholeIpv4Address(host)) {
        target.address = *address;
        return target;
    }
    if (LooksLikeAddress(host))
        return QStringLiteral("%1 is not an IPv4 address").arg(Quoted(host));
    if (!IsHostName(host))
        return QStringLiteral("%1 is neither an IPv4 address nor a host name (letters, digits, \"-\" and \"_\", in "
                              "parts separated by \".\")")
            .arg(Quoted(host));
    const auto resolved = ResolveBounded(host, limit);
    if (const QString *refusal = std::get_if<QString>(&resolved))
        return *refusal;
    target.address = std::get<Ipv4Address>(resolved);
    return target;
}

QString TargetRefusalMessage(const QString &message, const QByteArray &text, const QString &refusal)
{
    if (text.isEmpty())
        return message;
    return message + QStringLiteral("\n\n") + refusal.left(1).toUpper() + refusal.mid(1) + QLatin1Char('.');
}
