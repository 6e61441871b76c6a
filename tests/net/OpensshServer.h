#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// OpenSSH's sshd on 127.0.0.1:22 while alive: a real SSH server with a host
// key of its own, taking password logins for the throwaway account that
// in_private_ssh_host.sh makes. Run the test under that wrapper (root, private
// network and mount namespaces); sshd's log goes to stderr.
class OpensshServer {
public:
    enum class Shell {
        Login,      // the account's own /bin/sh, prompt "$ "
        Recording,  // a raw pty that records what the client sends, see recordedInput()
        Silent,     // prints "Router>" and then never sends anything again
    };

    // keyType is ssh-keygen's -t for the host key: "ed25519", "ecdsa" or "rsa".
    // Throws std::runtime_error when the account is missing or sshd does not
    // start listening.
    explicit OpensshServer(const QString &keyType = QStringLiteral("ed25519"), Shell shell = Shell::Login);
    ~OpensshServer();
    OpensshServer(const OpensshServer &) = delete;
    OpensshServer &operator=(const OpensshServer &) = delete;

    // Stops sshd, makes a new host key of the same type and starts it again.
    // Sessions already open stay with the old sshd's children.
    void restartWithNewHostKey();

    // "SHA256:" and unpadded base64, as ssh-keygen -l -E sha256 prints it.
    QByteArray hostKeyFingerprint() const;
    // "ssh-ed25519", "ecdsa-sha2-nistp256" or "ssh-rsa".
    QByteArray hostKeyType() const;
    // "<type> <base64 key>", the key part of a known_hosts line.
    QByteArray publicKeyLine() const;

    // With Shell::Recording: every byte clients sent to their shells, all
    // sessions in order. The shell prints "rec$ " once it is in raw mode (type
    // only after it, or the pty's line discipline sees the bytes first), and
    // answers each chunk it reads with "got <n>\r\nrec$ " after recording it.
    QByteArray recordedInput() const;

    // The throwaway account, from in_private_ssh_host.sh's environment.
    static QByteArray user();
    static QByteArray password();

private:
    void makeHostKey();
    void start();
    void stop();

    QString keyType_;
    Shell shell_;
    QTemporaryDir dir_;
    QByteArray publicKeyLine_;
    QByteArray fingerprint_;
    QProcess server_;
};
