#include "net/Ipv4Address.h"

#include <arpa/inet.h>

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
