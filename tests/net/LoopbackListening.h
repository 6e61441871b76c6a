#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>

#include <cstdint>

// Whether a socket listens on 127.0.0.1:`port`, or on every address, as
// /proc/net/tcp shows it: local address 0100007F:<port in hex> or
// 00000000:<port in hex>, state 0A.
inline bool LoopbackListening(uint16_t port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray hexPort = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QByteArray listening = table.readAll();
    return listening.contains(" 0100007F" + hexPort + " 00000000:0000 0A ")
           || listening.contains(" 00000000" + hexPort + " 00000000:0000 0A ");
}

enum class ServerStart { Listening, Ended, Silent };

// Waits, at most ten seconds, until the started `server` listens on 127.0.0.1:`port`.
inline ServerStart AwaitListening(QProcess &server, uint16_t port)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (LoopbackListening(port))
            return ServerStart::Listening;
        // Also the pause between looks; a server that dislikes its setup ends at once.
        if (server.waitForFinished(20))
            return ServerStart::Ended;
    }
    return ServerStart::Silent;
}
