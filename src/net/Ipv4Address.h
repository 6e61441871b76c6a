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

// As ParseIpv4Address, but the whole text must be the address: inet_addr
// stops at a blank and ignores whatever follows it ("10.0.0.1 x", a line
// break), which must never pass for the address where a target is kept,
// compared and used to name a host key.
std::optional<Ipv4Address> ParseWholeIpv4Address(const QByteArray &text);
