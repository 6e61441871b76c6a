#pragma once

#include <QByteArray>
#include <QFile>

#include <cstdint>

// Whether a socket listens on 127.0.0.1:`port`, as /proc/net/tcp shows it:
// local address 0100007F:<port in hex>, state 0A.
inline bool LoopbackListening(uint16_t port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = " 0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    return table.readAll().contains(local + " 00000000:0000 0A ");
}
