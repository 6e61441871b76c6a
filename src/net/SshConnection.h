#pragma once

#include "net/DeviceTarget.h"
#include "net/HostKeyDecision.h"
#include "net/KnownHosts.h"
#include "net/SocketWait.h"
#include "net/SshSessionHandle.h"
#include "net/TcpConnect.h"
#include "net/TcpConnection.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// The SSH steps a connection goes through, in order; a failure names its step.
enum class SshStep { Target, Connect, Session, Handshake, HostKey, Login, Channel, Pty, Shell };

// One SSH connection, from the target as typed (or already resolved) to a
// logged-in session: name lookup, TCP connect, handshake, host-key check,
// password login and, for a terminal, a channel with a pseudo-terminal and a
// shell. It never waits itself: each advance does what can be done now, and
// wait() says which descriptor and direction the next one waits for, and by
// when. A run's thread waits with poll (AwaitSocket), a window's event loop
// with socket notifiers (SocketWaitNotifier). The host key is decided once
// (HostKeyDecision): a new key stops the connection until the caller answers.
// Whatever it still holds when it goes is released without waiting for the
// device; a session logged in is told goodbye if its socket takes it at once.
class SshConnection {
public:
    enum class Stage {
        Connecting,  // the lookup and the TCP connect
        Handshaking,
        AwaitingHostKeyAnswer,
        LoggingIn,
        OpeningChannel,
        SettingEnvironment,
        RequestingPty,
        StartingShell,
        Ready,
        Failed,
    };
    // What the connection is for: an interactive shell, or commands that the
    // caller runs one channel each.
    enum class Purpose { Shell, Commands };

    struct Limits {
        std::chrono::milliseconds lookup = TargetLookupLimit;
        std::chrono::milliseconds connect = SshWaitLimit;
        // Each SSH step, from its start to its end.
        std::chrono::milliseconds step = SshWaitLimit;
    };

    struct Failure {
        SshStep step = SshStep::Target;
        // Target: why the target is refused; Connect: the system's
        // description; an SSH step: libssh2's, or "" when its limit passed.
        QString text;
        // libssh2's error code of the failed call, 0 when none.
        int code = 0;
        // The step got no answer within its limit.
        bool timedOut = false;
        // Login: the device refused the user and password (or the password has expired).
        bool credentialsRefused = false;
    };

    // The result of one non-blocking call on a Ready connection's commands.
    enum class Call { Done, Blocked, Refused, Failed };

    SshConnection(const TypedTarget &target, uint16_t defaultPort, KnownHosts store, QByteArray user,
                  QByteArray password, Purpose purpose, const Limits &limits);
    SshConnection(const DeviceTarget &target, uint16_t defaultPort, KnownHosts store, QByteArray user,
                  QByteArray password, Purpose purpose, const Limits &limits);
    ~SshConnection();
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    // Goes on as far as it can without waiting.
    void advance();
    // Fails the current step once its deadline has passed; whether it did.
    bool expireIfDue();

    Stage stage() const { return stage_; }
    bool connecting() const { return stage_ != Stage::Ready && stage_ != Stage::Failed; }
    SocketWait wait() const;
    // Known once the lookup is done.
    const std::optional<DeviceTarget> &target() const { return tcp_.target(); }
    uint16_t port() const { return tcp_.port(); }
    // Made after the handshake.
    const std::optional<HostKeyDecision> &hostKey() const { return hostKey_; }
    // AwaitingHostKeyAnswer: keeps the new key and goes on, or stops the
    // connection (a HostKey failure with no text).
    void answerNewHostKey(bool keep);
    const Failure &failure() const { return failure_; }

    // Ready, Purpose::Shell: the socket, the session and its shell's channel
    // for SshShellStream; the connection holds nothing afterwards.
    struct Shell {
        SocketHandle socket;
        SshSessionHandle session;
        SshChannelHandle channel;
    };
    Shell takeShell();

    // Ready, Purpose::Commands: one command at a time, each in a channel of
    // its own; every call returns Blocked when it must be made again after
    // wait(). A refused channel or command is Refused.
    Call openCommandChannel();
    // The command's error output is dropped as it comes, so it never stalls the channel.
    Call ignoreErrorOutput();
    Call startCommand(const QByteArray &command);
    // What the command printed: the bytes read, 0 at its end; `call` says
    // Blocked or Failed when nothing was read.
    qsizetype readCommandOutput(char *buffer, qsizetype size, Call &call);
    Call closeCommandChannel();
    // Tells the device the session ends.
    Call disconnect();
    // libssh2's description of the last failure.
    QString lastError() const;

private:
    int lastErrorCode() const;
    void start();
    void handshake();
    void logIn();
    void openChannel();
    void setEnvironment();
    void requestPty();
    void startShell();
    void enter(Stage stage);
    void fail(SshStep step, int code);
    void failWith(SshStep step, const QString &text, int code = 0, bool timedOut = false);
    std::optional<SshStep> currentStep() const;

    TcpConnect tcp_;
    KnownHosts store_;
    QByteArray user_;
    QByteArray password_;
    Purpose purpose_;
    Limits limits_;
    Stage stage_ = Stage::Connecting;
    SocketWait::Clock::time_point deadline_;
    std::optional<HostKeyDecision> hostKey_;
    Failure failure_;
    // Declared so that they go channel first, then session, then socket.
    SocketHandle socket_;
    SshSessionHandle session_;
    SshChannelHandle channel_;
    bool disconnected_ = false;
};
