#include "tasks/runs/SshTaskRun.h"

#include "net/Deadline.h"
#include "net/DeviceTarget.h"
#include "net/KnownHosts.h"
#include "net/NetworkError.h"
#include "net/SshSessionHandle.h"
#include "net/TcpConnection.h"
#include "tasks/runs/BackupStore.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/runs/DeviceCapture.h"
#include "tasks/model/DurationText.h"

#include <libssh2.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <functional>
#include <stop_token>
#include <type_traits>

namespace {

constexpr char ChannelType[] = "session";
constexpr unsigned ChannelWindowSize = 262144;
constexpr unsigned ChannelPacketSize = 32768;
constexpr char ExecRequest[] = "exec";
constexpr size_t ReadBufferSize = 16384;

// Set once, from false to true, by the first run of the program that logs in.
std::atomic<bool> SshRunLoggedIn{false};

// Ends a run before its dialogue is done; nothing is stored after it.
struct RunEnded {
    QString failure;  // in words, for the run log
};

QString LineStep(const char *what, int lineIndex)
{
    return QStringLiteral("%1 dialogue line %2").arg(QLatin1String(what)).arg(lineIndex + 1);
}

QString KeyText(const SshHostKey &key)
{
    // A kept key of a type libssh2 cannot name has its fingerprint alone.
    return QString::fromLatin1((key.typeName() + ' ' + key.fingerprint()).trimmed());
}

bool WouldBlock(ssize_t result)
{
    return result == LIBSSH2_ERROR_EAGAIN;
}

// The TCP connection and the non-blocking SSH session of one run. Each call
// that would block is tried again once the socket is ready, within the run's
// bounds. Whatever is still open when it goes is released without waiting for
// the device.
class SshRunConnection {
public:
    SshRunConnection(const SshRunLimits &limits, std::stop_token stop)
        : limits_(limits),
          overall_(limits.overall),
          stop_(std::move(stop)),
          // A shut socket wakes every wait at once; the run then says why it ended.
          interrupt_(stop_, [this] {
              if (const int fd = connectedFd_; fd >= 0)
                  ::shutdown(fd, SHUT_RDWR);
          })
    {
    }
    ~SshRunConnection()
    {
        // libssh2 frees an open channel by closing it, which waits for the
        // device; with the socket shut there is nobody to wait for.
        if (socket_.isOpen())
            ::shutdown(socket_.fd(), SHUT_RDWR);
    }
    SshRunConnection(const SshRunConnection &) = delete;
    SshRunConnection &operator=(const SshRunConnection &) = delete;

    void connect(Ipv4Address address, uint16_t port)
    {
        checkBounds(QStringLiteral("the connect"));
        try {
            socket_ = ConnectTcp(address, port, std::min(limits_.wait, overall_.left()));
            connectedFd_ = socket_.fd();
        } catch (const NetworkError &error) {
            throw RunEnded{QStringLiteral("not reachable: %1 port %2: %3")
                               .arg(QString::fromLatin1(address.dotted()))
                               .arg(port)
                               .arg(QString::fromLocal8Bit(error.what()))};
        }
    }

    void handshake()
    {
        if (session_.isNull())
            throw RunEnded{QStringLiteral("no SSH session could be made")};
        libssh2_session_set_blocking(session_.get(), 0);
        const QString step = QStringLiteral("the handshake");
        if (repeat([&] { return libssh2_session_handshake(session_.get(), socket_.fd()); }, WouldBlock, step) != 0)
            fail(step);
    }

    SshHostKey hostKey() const { return session_.hostKey(); }

    void logIn(const QByteArray &user, const QByteArray &password)
    {
        const QString step = QStringLiteral("the login");
        const int result = repeat(
            [&] {
                return libssh2_userauth_password_ex(session_.get(), user.constData(),
                                                    static_cast<unsigned>(user.size()), password.constData(),
                                                    static_cast<unsigned>(password.size()), nullptr);
            },
            WouldBlock, step);
        if (result == LIBSSH2_ERROR_AUTHENTICATION_FAILED || result == LIBSSH2_ERROR_PASSWORD_EXPIRED)
            throw RunEnded{QStringLiteral("login refused for user \"%1\": %2")
                               .arg(QString::fromUtf8(user), lastErrorText())};
        if (result != 0)
            fail(step);
    }

    // Runs `command` in a channel of its own and appends everything it prints
    // to `capture`, up to the channel's end, less NUL bytes (counted in
    // `nulBytesDropped`). Adds nothing when the device refuses the channel or
    // the command; a broken connection or a capture beyond limits.captureBytes
    // ends the run, as a part of the output would pass for all of it.
    void runCommand(const QByteArray &command, int lineIndex, QByteArray &capture, qsizetype &nulBytesDropped)
    {
        const QString opening = LineStep("the channel open of", lineIndex);
        channel_.reset(repeat(
            [&] {
                return libssh2_channel_open_ex(session_.get(), ChannelType, sizeof ChannelType - 1, ChannelWindowSize,
                                               ChannelPacketSize, nullptr, 0);
            },
            [&](LIBSSH2_CHANNEL *channel) {
                return !channel && libssh2_session_last_errno(session_.get()) == LIBSSH2_ERROR_EAGAIN;
            },
            opening));
        if (!channel_) {
            if (libssh2_session_last_errno(session_.get()) == LIBSSH2_ERROR_CHANNEL_FAILURE)
                return;
            fail(opening);
        }

        // The capture is the command's standard output; error output left
        // unread would fill the channel's window and stall it.
        const QString ignoring = LineStep("the error output of", lineIndex);
        const auto ignoreErrorOutput = [&] {
            return libssh2_channel_handle_extended_data2(channel_.get(), LIBSSH2_CHANNEL_EXTENDED_DATA_IGNORE);
        };
        if (repeat(ignoreErrorOutput, WouldBlock, ignoring) != 0)
            fail(ignoring);

        const QString starting = LineStep("the start of the command of", lineIndex);
        const int started = repeat(
            [&] {
                return libssh2_channel_process_startup(channel_.get(), ExecRequest, sizeof ExecRequest - 1,
                                                       command.constData(), static_cast<unsigned>(command.size()));
            },
            WouldBlock, starting);
        if (started == LIBSSH2_ERROR_CHANNEL_REQUEST_DENIED) {
            closeChannel(lineIndex);
            return;
        }
        if (started != 0)
            fail(starting);

        const QString reading = LineStep("the output of", lineIndex);
        char buffer[ReadBufferSize];
        for (;;) {
            const ssize_t received = repeat(
                [&] { return libssh2_channel_read_ex(channel_.get(), 0, buffer, sizeof buffer); }, WouldBlock, reading);
            if (received == 0)
                break;
            if (received < 0)
                fail(reading);
            if (capture.size() + received > limits_.captureBytes)
                throw RunEnded{CaptureTooLargeText(limits_.captureBytes)};
            nulBytesDropped += AppendDeviceText(capture, QByteArrayView(buffer, received));
            // A device that keeps the data flowing never makes a call block.
            checkBounds(reading);
        }
        closeChannel(lineIndex);
    }

    // Tells the device the session ends, if it takes that within one wait.
    void disconnect()
    {
        const Deadline deadline(std::min(limits_.wait, overall_.left()));
        while (libssh2_session_disconnect_ex(session_.get(), SSH_DISCONNECT_BY_APPLICATION, "Normal Shutdown", "")
                   == LIBSSH2_ERROR_EAGAIN
               && !deadline.passed())
            WaitForSocket(socket_.fd(), session_.get(), deadline.left());
    }

private:
    // Calls `call` again and again while `wouldBlock` says its result means
    // "try again", waiting for the socket in between; its last result.
    template <typename Call, typename Blocked>
    std::invoke_result_t<Call> repeat(Call call, Blocked wouldBlock, const QString &step)
    {
        const Deadline silence(limits_.silence);
        for (;;) {
            auto result = call();
            if (stop_.stop_requested())
                throw RunEnded{QStringLiteral("interrupted by program exit")};
            if (!wouldBlock(result))
                return result;
            checkBounds(step);
            if (silence.passed())
                throw RunEnded{QStringLiteral("no answer from the device for %1 during %2")
                                   .arg(DurationText(limits_.silence), step)};
            WaitForSocket(socket_.fd(), session_.get(), std::min({limits_.wait, silence.left(), overall_.left()}));
        }
    }

    void checkBounds(const QString &step) const
    {
        if (stop_.stop_requested())
            throw RunEnded{QStringLiteral("interrupted by program exit")};
        if (overall_.passed())
            throw RunEnded{QStringLiteral("the run reached its limit of %1 during %2")
                               .arg(DurationText(limits_.overall), step)};
    }

    void closeChannel(int lineIndex)
    {
        const QString closing = LineStep("the channel close of", lineIndex);
        if (repeat([&] { return libssh2_channel_close(channel_.get()); }, WouldBlock, closing) != 0)
            fail(closing);
        // Closed, the channel is freed without a word to the device.
        channel_.reset();
    }

    QString lastErrorText() const
    {
        char *message = nullptr;
        libssh2_session_last_error(session_.get(), &message, nullptr, 0);
        return QString::fromUtf8(message);
    }

    [[noreturn]] void fail(const QString &step) const
    {
        throw RunEnded{QStringLiteral("the connection failed during %1: %2").arg(step, lastErrorText())};
    }

    SshRunLimits limits_;
    Deadline overall_;
    std::stop_token stop_;
    SocketHandle socket_;
    // The socket as the stop request, on another thread, may shut it.
    std::atomic<int> connectedFd_{-1};
    SshSessionHandle session_;
    SshChannelHandle channel_;
    // Last, so it is gone before the socket it shuts.
    std::stop_callback<std::function<void()>> interrupt_;
};

// A new key is kept and the run goes on, saying so in `keptNew`; a changed
// one ends the run before the password is sent.
// The key is kept and looked up under the address the run connects to,
// however the target was written, and under "[address]:port" for a port
// other than 22, as OpenSSH keeps it.
void CheckHostKey(const QString &programFolder, Ipv4Address connectedTo, uint16_t port, const SshHostKey &offered,
                  QString &keptNew)
{
    KnownHosts store = KnownHosts::InFolder(programFolder);
    const QByteArray address = connectedTo.dotted();
    const QByteArray target = DeviceTarget{connectedTo, port}.text(SshDefaultPort);
    try {
        const HostKeyLookup lookup = store.check(address, offered, port);
        switch (lookup.status) {
        case HostKeyStatus::Known:
            return;
        case HostKeyStatus::Changed:
            throw RunEnded{QStringLiteral("host key changed: %1 offers %2, but \"%3\" keeps %4 for it; "
                                          "the run stopped before logging in")
                               .arg(QString::fromLatin1(target), KeyText(offered), store.path(), KeyText(lookup.kept))};
        case HostKeyStatus::New:
            store.keep(address, offered, port);
            keptNew = QStringLiteral("new host key kept for %1: %2").arg(QString::fromLatin1(target), KeyText(offered));
            return;
        }
    } catch (const KnownHostsError &error) {
        throw RunEnded{QStringLiteral("host key not checked: %1").arg(QString::fromUtf8(error.what()))};
    }
}

bool LineRuns(const ATCommand &dialogue, int lineIndex, const QByteArray &capture)
{
    const QByteArray &expect = dialogue.ExpectStrings[lineIndex];
    return (expect == ATCommand::WildcardExpect || capture.contains(expect))
           && !dialogue.SendStrings[lineIndex].isEmpty();
}

// Everything from the connect to the disconnect; the commands' output goes
// into report.capture.
void RunDialogue(const ATTask &task, const ATCommand &dialogue, const TaskRunEnvironment &env,
                 const SshRunLimits &limits, TaskRunReport &report)
{
    const auto resolved = ResolveDeviceTarget(task.TargetIp);
    if (const QString *refusal = std::get_if<QString>(&resolved))
        throw RunEnded{QStringLiteral("not reachable: %1").arg(*refusal)};
    const DeviceTarget &target = std::get<DeviceTarget>(resolved);
    report.target = target.text(SshDefaultPort);
    const uint16_t port = target.portOr(env.sshPort);
    SshRunConnection connection(limits, env.stop);
    connection.connect(target.address, port);
    connection.handshake();
    CheckHostKey(env.programFolder, target.address, port, connection.hostKey(), report.newHostKey);
    connection.logIn(task.SshUser, task.SshPassword);
    SshRunLoggedIn = true;

    for (int lineIndex = 0; lineIndex < dialogue.ExpectCount; ++lineIndex) {
        if (LineRuns(dialogue, lineIndex, report.capture))
            connection.runCommand(dialogue.SendStrings[lineIndex], lineIndex, report.capture, report.nulBytesDropped);
    }
    connection.disconnect();
}

}  // namespace

void WaitForSocket(int socket, LIBSSH2_SESSION *session, std::chrono::milliseconds limit)
{
    const int directions = libssh2_session_block_directions(session);
    short events = 0;
    if (directions & LIBSSH2_SESSION_BLOCK_INBOUND)
        events |= POLLIN;
    if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND)
        events |= POLLOUT;
    // poll, not select, which cannot watch a descriptor above 1023. With no
    // direction named, the session can only be waiting for the device.
    pollfd watched{socket, events ? events : static_cast<short>(POLLIN), 0};
    ::poll(&watched, 1, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX)));
}

bool PrepareSshLibraryForRun()
{
    return SshRunLoggedIn || InitSshLibrary();
}

TaskRunReport RunSshTask(const TaskSpec &spec, const TaskRunEnvironment &env, const SshRunLimits &limits)
{
    TaskRunReport report;
    report.started = QDateTime::currentDateTime();
    const ATTask &task = spec.task;
    report.taskNumber = spec.taskNumber;
    report.telnet = false;
    report.target = task.TargetIp;
    report.recordName = BackupRecordName(report.started);
    report.database = task.DbFileName;
    try {
        RunDialogue(task, spec.dialogue, env, limits, report);
    } catch (const RunEnded &ended) {
        report.failure = ended.failure;
        return report;
    }
    report.succeeded = true;
    if (!task.RunOnly)
        report.stored = StoreBackupRecord(env.programFolder, task, report.recordName, report.capture);
    return report;
}
