#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

#include <utility>

// OpenSSH's sshd on 127.0.0.1:22 while alive: a real SSH server with a host
// key of its own, taking password logins for the throwaway account that
// in_private_ssh_host.sh makes. Run the test under that wrapper (root, private
// network and mount namespaces); sshd's log is kept (see log()) and goes to
// stderr when the server stops.
class OpensshServer {
public:
    enum class Shell {
        Login,      // the account's own /bin/sh, prompt "$ "
        Recording,  // a raw pty that records what the client sends, see recordedInput()
    };

    // A device of the test's own making: every session runs `script` with
    // /bin/sh as the account instead of a shell (on a pty when the client asks
    // for one). `config` adds sshd_config lines, each ending in "\n".
    // `listenAddress` "0.0.0.0" lets one sshd serve every 127.x.y.z address
    // of the private namespace, as many devices. `port` another than 22 is
    // a device behind a console server or a forwarded port.
    struct ForcedScript {
        explicit ForcedScript(QByteArray script, QByteArray config = {}, QByteArray listenAddress = "127.0.0.1",
                              uint16_t port = 22)
            : script(std::move(script)), config(std::move(config)), listenAddress(std::move(listenAddress)),
              port(port)
        {
        }
        QByteArray script;
        QByteArray config;
        QByteArray listenAddress;
        uint16_t port;
    };

    // keyType is ssh-keygen's -t for the host key: "ed25519", "ecdsa" or "rsa".
    // Throws std::runtime_error when the account is missing or sshd does not
    // start listening.
    explicit OpensshServer(const QString &keyType = QStringLiteral("ed25519"), Shell shell = Shell::Login);
    explicit OpensshServer(const ForcedScript &forced);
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

    // How many processes this sshd runs for its sessions besides its own:
    // shells and commands. A session whose command has ended shows no more.
    int runningCommands() const;

    // What sshd and its sessions have logged so far, at LogLevel VERBOSE:
    // "Received disconnect from ..." says a client ended its session itself.
    QByteArray log() const;

    // The throwaway account, from in_private_ssh_host.sh's environment.
    static QByteArray user();
    static QByteArray password();

private:
    OpensshServer(const QString &keyType, Shell shell, ForcedScript forced);
    enum class Access { Read, ReadWrite };
    void makeReachable(const QString &fileName, const QByteArray &contents, Access access);
    void makeHostKey();
    void start();
    void stop();
    void showLog();

    QString keyType_;
    Shell shell_;
    ForcedScript forced_;
    QTemporaryDir dir_;
    QByteArray publicKeyLine_;
    QByteArray fingerprint_;
    QProcess server_;
};
