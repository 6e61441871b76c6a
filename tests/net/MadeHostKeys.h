#pragma once

#include "net/SshHostKey.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdint>

// A string of the SSH wire format: its length in four bytes, then the bytes.
inline QByteArray SshField(const QByteArray &bytes)
{
    QByteArray field(4, '\0');
    const auto size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<char>(size >> (24 - 8 * i));
    return field + bytes;
}

// A key blob of the given type; `seed` makes the key material differ.
inline SshHostKey MadeHostKey(const QByteArray &type, int seed)
{
    const QByteArray material = QCryptographicHash::hash(QByteArray::number(seed), QCryptographicHash::Sha256);
    if (type == "ssh-rsa")
        return {SshField(type) + SshField("\x01\x00\x01") + SshField('\0' + material + material + material + material)};
    return {SshField(type) + SshField(material)};
}
