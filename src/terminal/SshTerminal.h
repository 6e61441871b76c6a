#pragma once

#include "net/DeviceTextDecoder.h"
#include "net/Ipv4Address.h"
#include "net/KnownHosts.h"
#include "net/SshSessionHandle.h"
#include "net/TcpConnection.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class ConfigPane;

// The configuration pane as an SSH terminal: a password login, a pseudo-
// terminal and a shell, the login output in the pane; then each typed line is
// sent on Enter and the device's answer read into the pane. Everything runs on
// the GUI thread, so every wait is bounded (see Limits).
class SshTerminal {
public:
    // Asked about a host key never seen for the address; true keeps it and goes on.
    using NewHostKeyQuestion = std::function<bool(const QByteArray &address, const SshHostKey &key)>;

    // The program uses the defaults; tests shorten them.
    struct Limits {
        // Each connect step, each read and each sent line.
        std::chrono::milliseconds wait = SshWaitLimit;
        // The login read ends after this long in all or after this many bytes,
        // whichever comes first, even if the device keeps talking without a
        // prompt; what is left comes with the next Enter.
        std::chrono::milliseconds loginTime{10'000};
        qsizetype loginBytes = 64 * 1024;
    };

    SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey);
    void setLimits(const Limits &limits) { limits_ = limits; }

    // Logs in and reads the login output into the pane; whether the terminal
    // is now active. A failure shows its message, releases what this attempt
    // made and leaves the terminal inactive; the previous connection is closed
    // once the new one starts to be made.
    bool Connect(Ipv4Address address, const QByteArray &user, const QByteArray &password);
    bool isActive() const { return SshChannel != nullptr; }
    // The pane's typed-character handler; runs before the pane inserts the character.
    void MyConfKeyPress(QChar typed);

    // The characters typed since the last line was sent.
    const QString &SshLine() const { return line_; }

private:
    bool connectSteps(Ipv4Address address, const QByteArray &user, const QByteArray &password);
    bool hostKeyAccepted(const QByteArray &address);
    void loginRead();
    void sendLine();
    void write(const QByteArray &bytes);
    // At most `limit` bytes; empty at the end of the stream, on an error or
    // when nothing came within `wait`.
    QByteArray read(qsizetype limit, std::chrono::milliseconds wait);
    void showInPane(const QString &text);
    void close();

    ConfigPane &pane_;
    DeviceTextAppender output_;
    KnownHosts knownHosts_;
    NewHostKeyQuestion acceptNewHostKey_;
    Limits limits_;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    // Declared so that they go channel first, then session, then socket.
    SocketHandle SshSocket;
    SshSessionHandle SshSession;
    SshChannelHandle SshChannel;
};
