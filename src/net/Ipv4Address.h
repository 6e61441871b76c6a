#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// An IPv4 address, host byte order.
struct Ipv4Address {
    uint32_t value = 0;

    QByteArray dotted() const;
    friend bool operator==(const Ipv4Address &, const Ipv4Address &) = default;
};

// Parses an address the way the sockets function inet_addr does: one to four
// parts, each decimal, octal (leading 0) or hexadecimal (leading 0x). Host
// names are not resolved. 255.255.255.255 is refused, because inet_addr
// cannot tell it from a failure and the dialogs have always refused it.
std::optional<Ipv4Address> ParseIpv4Address(const QByteArray &text);
