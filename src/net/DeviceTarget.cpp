/*
 * Turns the text a user gives for a device into an IPv4 address with an optional port, or into
 * words saying why it cannot. ParseDeviceTarget judges the text alone: it splits off the port,
 * tries the rest as an address and only then as a host name. ResolveDeviceTarget starts with that
 * check, returns at once for an address and otherwise waits for a NameLookup until its limit. A
 * refusal travels as the QString alternative of the returned variant, so callers test for it
 * before they take the value.
 */
#include "net/DeviceTarget.h"

#include <QByteArrayList>

#include "net/NameLookup.h"

#include <algorithm>

#include <poll.h>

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
    // The longest host name DNS allows in its written form.
    if (text.size() > 253)
        return false;
    // Two dots in a row, or one at either end, give an empty label: "lab..r1" splits into "lab",
    // "" and "r1" and is refused. An empty text gives a single empty label and is refused as well.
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
    // The digit test refuses "+23", which toInt would accept, and five digits at most cannot
    // overflow an int. Leading zeros pass: "00023" is port 23.
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return refusal;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return refusal;
    return static_cast<uint16_t>(port);
}

}  // namespace

QByteArray DeviceTarget::text(uint16_t defaultPort) const
{
    const QByteArray dotted = address.dotted();
    return port && *port != defaultPort ? dotted + ':' + QByteArray::number(*port) : dotted;
}

std::variant<TypedTarget, QString> ParseDeviceTarget(const QByteArray &text)
{
    if (text.isEmpty())
        return QStringLiteral("no address or host name is given");
    // Where char is signed, a byte from 0x80 up would be negative and count as a control character
    // without the cast. With it such bytes go on to the port or host checks, which refuse them
    // with the text quoted.
    if (std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) <= ' ' || c == '\x7f'; }))
        return QStringLiteral("it holds a blank or a control character");
    if (text.count(':') > 1)
        return QStringLiteral("it holds more than one \":\"; an IPv6 address is not supported");
    TypedTarget target;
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
    target.hostName = host;
    return target;
}

QString NameLookupGivenUp(const QByteArray &name, std::chrono::milliseconds limit)
{
    // Dividing by a double keeps fractions: 2500 ms reads "2.5 s".
    return QStringLiteral("no answer from the name service for %1 within %2 s")
        .arg(Quoted(name))
        .arg(limit.count() / 1000.0);
}

std::variant<DeviceTarget, QString> ResolveDeviceTarget(const QByteArray &text, std::chrono::milliseconds limit)
{
    const auto parsed = ParseDeviceTarget(text);
    if (const QString *refusal = std::get_if<QString>(&parsed))
        return *refusal;
    const TypedTarget &typed = std::get<TypedTarget>(parsed);
    if (typed.address)
        return DeviceTarget{*typed.address, typed.port};
    const NameLookup lookup(typed.hostName);
    pollfd answered{lookup.readyFd(), POLLIN, 0};
    // Fixed once before the loop, so a wait that is cut short and resumed does not start the limit
    // afresh.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Rounded up, because 0.4 ms cut down to 0 would end the wait before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Zero from poll means the time ran out. A negative return, as when a signal interrupts
        // it, falls through to the result check.
        if (left.count() <= 0 || ::poll(&answered, 1, static_cast<int>(left.count())) == 0)
            break;
        // An empty result sends the loop round again for the time that is left; otherwise it holds
        // either the address or a refusal.
        if (const auto result = lookup.result()) {
            if (const QString *refusal = std::get_if<QString>(&*result))
                return *refusal;
            return DeviceTarget{std::get<Ipv4Address>(*result), typed.port};
        }
    }
    return NameLookupGivenUp(typed.hostName, limit);
}

QString TargetRefusalMessage(const QString &message, const QByteArray &text, const QString &refusal)
{
    if (text.isEmpty())
        return message;
    // Refusals start in lower case and have no full stop, so both are added here: "it holds a
    // blank or a control character" becomes "It holds a blank or a control character."
    return message + QStringLiteral("\n\n") + refusal.left(1).toUpper() + refusal.mid(1) + QLatin1Char('.');
}
