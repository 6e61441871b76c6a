/*
 * Drives one libssh2 session as a state machine: advance runs the current stage's handler, which
 * either moves stage_ on or leaves it to be tried again. Handlers go on through enter, which sets
 * a new deadline, or end in failWith, which records the failure and wipes the password. A caller
 * alternates wait, expireIfDue and advance until connecting() is false, answering a new host key
 * on the way. Then it takes the shell, or runs a command through openCommandChannel, startCommand,
 * readCommandOutput and closeCommandChannel, repeating a call that returns Blocked.
 */
#include "net/SshConnection.h"

#include <libssh2.h>

#include <sys/socket.h>

#include <algorithm>
#include <utility>

namespace {

constexpr char CommandChannelType[] = "session";
constexpr unsigned CommandChannelWindowSize = 262144;
constexpr unsigned CommandChannelPacketSize = 32768;
constexpr char ExecRequest[] = "exec";

// Cleared where it lies, so the copy does not outlive the login in memory.
void Wipe(QByteArray &secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

SshConnection::SshConnection(const TypedTarget &target, uint16_t defaultPort, KnownHosts store, QByteArray user,
                             QByteArray password, Purpose purpose, const Limits &limits)
    : tcp_(target, defaultPort, {limits.lookup, limits.connect}),
      store_(std::move(store)),
      user_(std::move(user)),
      password_(std::move(password)),
      purpose_(purpose),
      limits_(limits)
{
    start();
}

SshConnection::SshConnection(const DeviceTarget &target, uint16_t defaultPort, KnownHosts store, QByteArray user,
                             QByteArray password, Purpose purpose, const Limits &limits)
    : tcp_(target, defaultPort, {limits.lookup, limits.connect}),
      store_(std::move(store)),
      user_(std::move(user)),
      password_(std::move(password)),
      purpose_(purpose),
      limits_(limits)
{
    start();
}

// After takeShell the moved-from session is no longer established, so no goodbye is sent on a
// connection that now belongs to someone else.
SshConnection::~SshConnection()
{
    Wipe(password_);
    // A goodbye that the socket takes at once; nothing here waits for the device.
    if (session_.established() && socket_.isOpen() && !disconnected_)
        disconnect();
    // With the socket shut, freeing the channel and the session fails at once
    // instead of waiting for the device's answers.
    if (socket_.isOpen())
        ::shutdown(socket_.fd(), SHUT_RDWR);
}

// Runs from the constructors. TcpConnect can have failed in its own constructor, so that is looked
// at before the first advance; a new object may therefore already be Failed.
void SshConnection::start()
{
    if (tcp_.stage() == TcpConnect::Stage::Failed) {
        failWith(tcp_.failure() == TcpConnect::Failure::Target ? SshStep::Target : SshStep::Connect,
                 tcp_.failureText());
        return;
    }
    advance();
}

// For the stages with a time limit: each gets the whole of limits_.step anew.
// AwaitingHostKeyAnswer, Ready and Failed are assigned to stage_ directly, as no deadline applies
// to them.
void SshConnection::enter(Stage stage)
{
    stage_ = stage;
    deadline_ = SocketWait::Clock::now() + limits_.step;
}

void SshConnection::advance()
{
    // Each step goes on to the next as soon as it is done; one that would
    // wait returns, its stage unchanged.
    for (;;) {
        // An unchanged stage is the sign that a step would wait. A login that succeeds moves
        // LoggingIn to OpeningChannel and the loop goes round at once; one that gets EAGAIN leaves
        // LoggingIn, and advance returns.
        const Stage before = stage_;
        switch (stage_) {
        case Stage::Connecting:
            tcp_.advance();
            if (tcp_.stage() == TcpConnect::Stage::Failed)
                failWith(tcp_.failure() == TcpConnect::Failure::Target ? SshStep::Target : SshStep::Connect,
                         tcp_.failureText());
            else if (tcp_.stage() == TcpConnect::Stage::Connected) {
                socket_ = tcp_.takeSocket();
                // The session was made along with this object, before there was a socket; whether
                // that worked is only looked at here.
                if (session_.isNull()) {
                    failWith(SshStep::Session, QString());
                    break;
                }
                // Must come before the handshake: a session starts blocking, and the handshake
                // would then wait inside libssh2 and hold up the caller's event loop.
                session_.setBlocking(false);
                enter(Stage::Handshaking);
            }
            break;
        case Stage::Handshaking:
            handshake();
            break;
        case Stage::LoggingIn:
            logIn();
            break;
        case Stage::OpeningChannel:
            openChannel();
            break;
        case Stage::SettingEnvironment:
            setEnvironment();
            break;
        case Stage::RequestingPty:
            requestPty();
            break;
        case Stage::StartingShell:
            startShell();
            break;
        case Stage::AwaitingHostKeyAnswer:
        case Stage::Ready:
        case Stage::Failed:
            return;
        }
        if (stage_ == before)
            return;
    }
}

void SshConnection::handshake()
{
    const int result = session_.handshake(socket_.fd());
    if (result == LIBSSH2_ERROR_EAGAIN)
        return;
    if (result != 0) {
        fail(SshStep::Handshake, result);
        return;
    }
    // The key is decided before logIn can run, so the password is not sent to a server whose key
    // has changed or could not be checked.
    hostKey_ = DecideHostKey(store_, target()->address, port(), session_.hostKey());
    switch (hostKey_->verdict) {
    case HostKeyDecision::Verdict::Known:
        enter(Stage::LoggingIn);
        break;
    case HostKeyDecision::Verdict::New:
        // Set without enter, so the step limit does not run while the caller makes up its mind;
        // wait() is empty and advance does nothing until answerNewHostKey.
        stage_ = Stage::AwaitingHostKeyAnswer;
        break;
    case HostKeyDecision::Verdict::Changed:
    case HostKeyDecision::Verdict::Unchecked:
        failWith(SshStep::HostKey, hostKey_->refusal());
        break;
    }
}

void SshConnection::answerNewHostKey(bool keep)
{
    if (stage_ != Stage::AwaitingHostKeyAnswer)
        return;
    if (!keep) {
        failWith(SshStep::HostKey, QString());
        return;
    }
    KeepNewHostKey(store_, target()->address, port(), *hostKey_);
    // Whether the key was kept is read back from the verdict: anything but Known ends the
    // connection, with the decision's own words as the reason.
    if (hostKey_->verdict != HostKeyDecision::Verdict::Known) {
        failWith(SshStep::HostKey, hostKey_->refusal());
        return;
    }
    enter(Stage::LoggingIn);
    // Goes on at once, so on return the connection may be several stages further, or Failed.
    advance();
}

void SshConnection::logIn()
{
    // After EAGAIN the same call has to be repeated with the same arguments, so user and password
    // stay until there is a definite answer. Only then is the password wiped, whether the login
    // worked or not.
    const int result =
        libssh2_userauth_password_ex(session_.get(), user_.constData(), static_cast<unsigned>(user_.size()),
                                     password_.constData(), static_cast<unsigned>(password_.size()), nullptr);
    if (result == LIBSSH2_ERROR_EAGAIN)
        return;
    Wipe(password_);
    if (result != 0) {
        fail(SshStep::Login, result);
        return;
    }
    // For commands the login is the last step; channels are opened later by openCommandChannel.
    if (purpose_ == Purpose::Commands)
        stage_ = Stage::Ready;
    else
        enter(Stage::OpeningChannel);
}

void SshConnection::openChannel()
{
    // A null channel means either "not yet" or a real failure; only the session's last error
    // number tells the two apart.
    channel_.reset(libssh2_channel_open_session(session_.get()));
    if (channel_)
        enter(Stage::SettingEnvironment);
    else if (libssh2_session_last_errno(session_.get()) != LIBSSH2_ERROR_EAGAIN)
        fail(SshStep::Channel, lastErrorCode());
}

void SshConnection::setEnvironment()
{
    // Most servers refuse environment requests; the answer does not matter.
    if (libssh2_channel_setenv(channel_.get(), "F00", "bar") != LIBSSH2_ERROR_EAGAIN)
        enter(Stage::RequestingPty);
}

void SshConnection::requestPty()
{
    // The 7 is the length of "vanilla", the terminal type; the screen is 80 columns by 24 rows,
    // with its size in pixels left at 0.
    const int result = libssh2_channel_request_pty_ex(channel_.get(), "vanilla", 7, nullptr, 0, 80, 24, 0, 0);
    if (result == LIBSSH2_ERROR_EAGAIN)
        return;
    if (result != 0)
        fail(SshStep::Pty, result);
    else
        enter(Stage::StartingShell);
}

void SshConnection::startShell()
{
    const int result = libssh2_channel_shell(channel_.get());
    if (result == LIBSSH2_ERROR_EAGAIN)
        return;
    if (result != 0)
        fail(SshStep::Shell, result);
    else
        stage_ = Stage::Ready;
}

// Names the step that is running against deadline_, for expireIfDue and wait. It is empty for
// Connecting, which tcp_ times itself, and for the stages that have no limit. SettingEnvironment
// counts as part of Channel.
std::optional<SshStep> SshConnection::currentStep() const
{
    switch (stage_) {
    case Stage::Handshaking:
        return SshStep::Handshake;
    case Stage::LoggingIn:
        return SshStep::Login;
    case Stage::OpeningChannel:
    case Stage::SettingEnvironment:
        return SshStep::Channel;
    case Stage::RequestingPty:
        return SshStep::Pty;
    case Stage::StartingShell:
        return SshStep::Shell;
    case Stage::Connecting:
    case Stage::AwaitingHostKeyAnswer:
    case Stage::Ready:
    case Stage::Failed:
        break;
    }
    return std::nullopt;
}

bool SshConnection::expireIfDue()
{
    if (stage_ == Stage::Connecting) {
        if (!tcp_.expireIfDue())
            return false;
        failWith(tcp_.failure() == TcpConnect::Failure::Target ? SshStep::Target : SshStep::Connect,
                 tcp_.failureText(), 0, true);
        return true;
    }
    // With no step there is nothing to expire: a Ready connection may stay idle for as long as the
    // caller likes.
    const std::optional<SshStep> step = currentStep();
    if (!step || SocketWait::Clock::now() < deadline_)
        return false;
    failWith(*step, QString(), LIBSSH2_ERROR_TIMEOUT, true);
    return true;
}

SocketWait SshConnection::wait() const
{
    if (stage_ == Stage::Connecting)
        return tcp_.wait();
    const bool stepping = currentStep().has_value();
    if (!stepping && stage_ != Stage::Ready)
        return {};
    // libssh2 reports here what its last call was blocked on, so this is meaningful right after a
    // call that returned EAGAIN. A Ready connection waits without a deadline.
    const int directions = libssh2_session_block_directions(session_.get());
    SocketWait wait{socket_.fd(), (directions & LIBSSH2_SESSION_BLOCK_INBOUND) != 0,
                    (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) != 0,
                    stepping ? deadline_ : SocketWait::Clock::time_point::max()};
    // With no direction named, the session can only be waiting for the device.
    if (!wait.read && !wait.write)
        wait.read = true;
    return wait;
}

// Takes libssh2's text for the error, so it must be called before another libssh2 call on the
// session replaces it.
void SshConnection::fail(SshStep step, int code)
{
    failWith(step, lastError(), code);
}

void SshConnection::failWith(SshStep step, const QString &text, int code, bool timedOut)
{
    stage_ = Stage::Failed;
    // Credentials count as refused only when libssh2 gives one of these two codes at login. A
    // login that timed out or lost its socket does not, so a caller can tell a wrong password from
    // a broken connection.
    failure_ = {step, text, code, timedOut,
                step == SshStep::Login
                    && (code == LIBSSH2_ERROR_AUTHENTICATION_FAILED || code == LIBSSH2_ERROR_PASSWORD_EXPIRED)};
    // A failure before the login would otherwise leave the password in memory until the object
    // goes.
    Wipe(password_);
}

// stage_ stays Ready, but the session here is null afterwards, so wait() and the command calls
// must not follow.
SshConnection::Shell SshConnection::takeShell()
{
    return {std::move(socket_), std::move(session_), std::move(channel_)};
}

SshConnection::Call SshConnection::openCommandChannel()
{
    // sizeof counts the closing zero byte, which must not be sent: "session" takes 8 bytes and
    // goes out as 7.
    channel_.reset(libssh2_channel_open_ex(session_.get(), CommandChannelType, sizeof CommandChannelType - 1,
                                           CommandChannelWindowSize, CommandChannelPacketSize, nullptr, 0));
    if (channel_)
        return Call::Done;
    switch (libssh2_session_last_errno(session_.get())) {
    case LIBSSH2_ERROR_EAGAIN:
        return Call::Blocked;
    // The device turned down this channel only, so it is kept apart from Failed.
    case LIBSSH2_ERROR_CHANNEL_FAILURE:
        return Call::Refused;
    default:
        return Call::Failed;
    }
}

SshConnection::Call SshConnection::ignoreErrorOutput()
{
    const int result = libssh2_channel_handle_extended_data2(channel_.get(), LIBSSH2_CHANNEL_EXTENDED_DATA_IGNORE);
    return result == LIBSSH2_ERROR_EAGAIN ? Call::Blocked : result == 0 ? Call::Done : Call::Failed;
}

SshConnection::Call SshConnection::startCommand(const QByteArray &command)
{
    const int result = libssh2_channel_process_startup(channel_.get(), ExecRequest, sizeof ExecRequest - 1,
                                                       command.constData(), static_cast<unsigned>(command.size()));
    switch (result) {
    case 0:
        return Call::Done;
    case LIBSSH2_ERROR_EAGAIN:
        return Call::Blocked;
    case LIBSSH2_ERROR_CHANNEL_REQUEST_DENIED:
        return Call::Refused;
    default:
        return Call::Failed;
    }
}

qsizetype SshConnection::readCommandOutput(char *buffer, qsizetype size, Call &call)
{
    const ssize_t received = libssh2_channel_read_ex(channel_.get(), 0, buffer, static_cast<size_t>(size));
    // EAGAIN is itself a negative number: it comes back as 0 bytes with Blocked, while a true 0
    // comes back with Done. The caller must look at `call` before it takes 0 for the end.
    call = received >= 0 ? Call::Done : received == LIBSSH2_ERROR_EAGAIN ? Call::Blocked : Call::Failed;
    return std::max<ssize_t>(received, 0);
}

SshConnection::Call SshConnection::closeCommandChannel()
{
    const int result = libssh2_channel_close(channel_.get());
    if (result == LIBSSH2_ERROR_EAGAIN)
        return Call::Blocked;
    // Closed, the channel is freed without a word to the device.
    if (result == 0)
        channel_.reset();
    return result == 0 ? Call::Done : Call::Failed;
}

SshConnection::Call SshConnection::disconnect()
{
    const int result =
        libssh2_session_disconnect_ex(session_.get(), SSH_DISCONNECT_BY_APPLICATION, "Normal Shutdown", "");
    if (result == LIBSSH2_ERROR_EAGAIN)
        return Call::Blocked;
    // Set on failure too: only a blocked goodbye is tried once more by the destructor.
    disconnected_ = true;
    return result == 0 ? Call::Done : Call::Failed;
}

QString SshConnection::lastError() const
{
    if (session_.isNull())
        return QString();
    char *message = nullptr;
    // With 0 as the last argument the text stays libssh2's own, so it is copied into the QString
    // and not freed here.
    libssh2_session_last_error(session_.get(), &message, nullptr, 0);
    return QString::fromUtf8(message ? message : "");
}

int SshConnection::lastErrorCode() const
{
    return session_.isNull() ? 0 : libssh2_session_last_errno(session_.get());
}
