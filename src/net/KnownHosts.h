#pragma once

#include "net/SshHostKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

// The known_hosts file cannot be read, is damaged, or cannot be written.
class KnownHostsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class HostKeyStatus {
    Known,    // the key kept for the address is this key
    Changed,  // a different key is kept for the address
    New,      // no key is kept for the address
};

struct HostKeyLookup {
    HostKeyStatus status = HostKeyStatus::New;
    // The key kept for the address (empty when New).
    SshHostKey kept;
};

// The accepted SSH host keys, one per device address and port, in a file of
// OpenSSH's known_hosts format, where the key of a port other than 22 is kept
// under "[address]:port" and never stands in for the address's own. The interactive terminal, the task runs and command-line
// runs in other processes share it, so every change holds a process-wide lock
// and a lock file beside it ("known_hosts.lock"); the file is read anew each
// time and replaced atomically, keeping every line already in it byte for
// byte. A new file is readable by its owner only.
class KnownHosts {
public:
    explicit KnownHosts(QString path);
    // The store of a program folder: its file "known_hosts".
    static KnownHosts InFolder(const QString &programFolder);

    const QString &path() const { return path_; }
    // The name a host's key is kept under: the host itself for port 22,
    // "[host]:port" for any other.
    static QByteArray EntryName(const QByteArray &host, uint16_t port);

    // Throws KnownHostsError when the file exists but cannot be read or parsed.
    HostKeyLookup check(const QByteArray &host, const SshHostKey &key, uint16_t port = 22) const;
    // Keeps `key` for `host` unless a key is kept for it already: the same key
    // leaves the file as it is, a different one (kept meanwhile by someone
    // else) throws KnownHostsError, as does a failure to read or write.
    void keep(const QByteArray &host, const SshHostKey &key, uint16_t port = 22);

private:
    QString path_;
};
