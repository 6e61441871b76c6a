#pragma once

#include <QByteArray>

// A server's public host key as SSH carries it: the key blob, which starts
// with the key type's name.
struct SshHostKey {
    QByteArray blob;

    // "ssh-ed25519", "ssh-rsa", ...; empty when the blob is malformed.
    QByteArray typeName() const;
    // As OpenSSH prints it: "SHA256:" and the unpadded base64 of the blob's SHA-256.
    QByteArray fingerprint() const;
};
