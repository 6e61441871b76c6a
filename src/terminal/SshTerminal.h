#pragma once

#include "net/DeviceTarget.h"
#include "net/DeviceTextDecoder.h"
#include "net/HostKeyDecision.h"
#include "net/KnownHosts.h"
#include "net/SocketWaitNotifier.h"
#include "net/SshConnection.h"
#include "net/SshSessionHandle.h"
#include "net/SshShellStream.h"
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
// the GUI thread and nothing waits there: the connect (name lookup included)
// is an SshConnection driven by socket notifiers and a timer, each step
// bounded by Limits, and the shell's traffic never waits (see SshShellStream).
class SshTerminal : public DeviceSession {
public:
    // Asked about a host key never seen for the target; true keeps it and goes on.
    using NewHostKeyQuestion = std::function<bool(const HostKeyDecision &decision)>;
    // A connect that Connect started has ended: whether the shell runs.
    using ConnectEnded = std::function<void(bool connected)>;

    // The program uses the defaults; tests shorten them.
    struct Limits {
        // Each connect step.
        std::chrono::milliseconds wait = SshWaitLimit;
    };

    SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey);
    ~SshTerminal();
    void setLimits(const Limits &limits) { limits_ = limits; }
    void onConnectEnded(ConnectEnded handler) { connectEnded_ = std::move(handler); }

    // Starts logging in to `target` (port 22 unless it names one) and
    // returns at once; the connect goes on from the event loop, asks about a
    // new host key when it reaches it, and ends in the shell, whose output
    // then flows into the pane, or in a failure, which shows its message and
    // releases what the attempt made. The previous session is shut down once
    // the target is known (a name that does not resolve leaves it open).
    void Connect(const TypedTarget &target, const QByteArray &user, const QByteArray &password);
    // A connect is under way.
    bool isConnecting() const { return connection_ != nullptr; }
    // Stops a connect under way and releases what it made, without a
    // message; harmless when none is.
    void CancelConnect();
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
    void drive();
    void stepReady();
    bool askAboutNewHostKey();
    void connectFailed(const SshConnection &connection);
    void startShell();
    void endConnect(bool connected);
    void showInPane(const QString &text);
    void sessionEnded(const QString &failure);

    ConfigPane &pane_;
    DeviceTextAppender output_;
    KnownHosts knownHosts_;
    NewHostKeyQuestion acceptNewHostKey_;
    ConnectEnded connectEnded_;
    Limits limits_;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    // The connect under way; the earlier session is closed once its target is known.
    std::unique_ptr<SshConnection> connection_;
    bool earlierClosed_ = false;
    // The host name being looked up, for the message when it does not resolve.
    QByteArray hostName_;
    // Declared after the connection, so it stops watching before the connection's descriptors close.
    SocketWaitNotifier waiter_;
    // Declared last: its handlers use the members above.
    std::unique_ptr<SshShellStream> stream_;
};
