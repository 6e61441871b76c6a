/*
 * Reads the type name out of a host key blob and makes its fingerprint, from the blob's bytes
 * alone.
 */
#include "net/SshHostKey.h"

#include <QCryptographicHash>

#include <cstdint>

QByteArray SshHostKey::typeName() const
{
    // A four-byte big-endian length, then the name.
    if (blob.size() < 4)
        return {};
    const auto byte = [this](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(blob[i])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // For "ssh-ed25519" the length is 11, so at least 15 bytes are needed; a longer claim than the
    // blob holds gives an empty name.
    if (length == 0 || length > static_cast<uint32_t>(blob.size() - 4))
        return {};
    return blob.mid(4, static_cast<qsizetype>(length));
}

QByteArray SshHostKey::fingerprint() const
{
    const QByteArray digest = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    return "SHA256:" + digest.toBase64(QByteArray::OmitTrailingEquals);
}
