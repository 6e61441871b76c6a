/*
 * Converts between dotted text and a 32-bit address, leaving the reading to inet_addr and
 * screening out beforehand what it would silently ignore.
 */
#include "net/Ipv4Address.h"

#include <arpa/inet.h>

#include <algorithm>

QByteArray Ipv4Address::dotted() const
{
    return QByteArray::number(value >> 24) + '.' + QByteArray::number((value >> 16) & 0xff) + '.'
           + QByteArray::number((value >> 8) & 0xff) + '.' + QByteArray::number(value & 0xff);
}

std::optional<Ipv4Address> ParseIpv4Address(const QByteArray &text)
{
    // The C function would stop at an embedded NUL and accept what came before.
    if (text.contains('\0'))
        return std::nullopt;
    const in_addr_t address = inet_addr(text.constData());
    if (address == INADDR_NONE)
        return std::nullopt;
    return Ipv4Address{ntohl(address)};
}

std::optional<Ipv4Address> ParseWholeIpv4Address(const QByteArray &text)
{
    // Hexadecimal digits and "x" are let through for forms such as "0x0a.1", which is 10.0.0.1.
    const bool onlyAddressCharacters = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X'
               || c == '.';
    });
    return onlyAddressCharacters ? ParseIpv4Address(text) : std::nullopt;
}
