#pragma once

#include "net/DeviceTextDecoder.h"
#include "net/DeviceTarget.h"
#include "net/Ipv4Address.h"
#include "net/KnownHosts.h"
#include "net/SshSessionHandle.h"
#include "net/SshShellStream.h"
#include "net/TcpConnection.h"
#include "terminal/DeviceSession.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class ConfigPane;

// The configuration pane as an SSH terminal: a password login, a pseudo-
// terminal and a shell; from then on what the device sends is appended to the
// pane as it arrives, and each typed line is sent on Enter with CR alone,
// which the pseudo-terminal turns into the end of a line. Everything runs on
// the GUI thread: the connect steps wait within Limits, the shell's traffic
// never waits (see SshShellStream).
class SshTerminal : public DeviceSession {
public:
    // Asked about a host key never seen for the target (the address, with
    // ":PORT" for a port other than 22); true keeps it and goes on.
    using NewHostKeyQuestion = std::function<bool(const QByteArray &target, const SshHostKey &key)>;

    // The program uses the defaults; tests shorten them.
    struct Limits {
        // Each connect step.
        std::chrono::milliseconds wait = SshWaitLimit;
    };

    SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey);
    void setLimits(const Limits &limits) { limits_ = limits; }

    // Logs in and starts the shell, whose output then flows into the pane;
    // whether the terminal is now active. A failure shows its message,
    // releases what this attempt made and leaves the terminal inactive; the
    // previous session is shut down once the new one starts to be made.
    bool Connect(Ipv4Address address, const QByteArray &user, const QByteArray &password,
                 uint16_t port = SshDefaultPort);
    // A shell runs; false again once the device has ended the session, which
    // the pane then says in a line of its own.
    bool isActive() const { return stream_ && stream_->isOpen(); }
    // The pane's typed-character handler: collects the line and sends it on Enter.
    void MyConfKeyPress(QChar typed) override;
    // Shuts the session down, telling the device, and frees it; harmless when
    // there is none. The terminal is inactive afterwards.
    void Close() override;
    // Close, with "The SSH session to DEVICE was disconnected." in the pane.
    void Disconnect() override;

    QString kind() const override { return QStringLiteral("SSH"); }
    bool isOpen() const override { return isActive(); }
    // The pseudo-terminal echoes unless the program reading it has turned
    // that off, as one asking for a password does.
    bool deviceEchoes() const override { return true; }
    const QString &pendingLine() const override { return line_; }

    // The characters typed since the last line was sent.
    const QString &SshLine() const { return line_; }

private:
    bool connectSteps(Ipv4Address address, uint16_t port, const QByteArray &user, const QByteArray &password,
                      SocketHandle &SshSocket, SshSessionHandle &SshSession, SshChannelHandle &SshChannel);
    bool hostKeyAccepted(const SshSessionHandle &SshSession, Ipv4Address address, uint16_t port);
    void showInPane(const QString &text);
    void sessionEnded(const QString &failure);

    ConfigPane &pane_;
    DeviceTextAppender output_;
    KnownHosts knownHosts_;
    NewHostKeyQuestion acceptNewHostKey_;
    Limits limits_;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    // Declared last: its handlers use the members above.
    std::unique_ptr<SshShellStream> stream_;
};
