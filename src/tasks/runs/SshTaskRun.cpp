#include "tasks/runs/SshTaskRun.h"

#include "net/Deadline.h"
#include "net/DeviceTarget.h"
#include "net/KnownHosts.h"
#include "net/SocketWait.h"
#include "net/SshConnection.h"
#include "net/SshSessionHandle.h"
#include "net/TcpConnection.h"
#include "tasks/runs/BackupStore.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/runs/DeviceCapture.h"
#include "tasks/model/DurationText.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <functional>
#include <stop_token>
#include <type_traits>

namespace {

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

using Call = SshConnection::Call;

bool WouldBlock(Call result)
{
    return result == Call::Blocked;
}

// The run's SSH connection, driven on the run's own thread: every step that
// would block is tried again once the socket is ready, within the run's
// bounds. A stop request wakes any wait at once; whatever is still open when
// it goes is released without waiting for the device.
class SshRunConnection {
public:
    SshRunConnection(const SshRunLimits &limits, std::stop_token stop)
        : limits_(limits),
          overall_(limits.overall),
          stop_(std::move(stop)),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          interrupt_(stop_, [this] {
              const uint64_t one = 1;
              [[maybe_unused]] const ssize_t written = ::write(wake_.fd(), &one, sizeof one);
          })
    {
    }
    SshRunConnection(const SshRunConnection &) = delete;
    SshRunConnection &operator=(const SshRunConnection &) = delete;

    // Connects, checks the host key against `store` (a new key is kept, and
    // `keptNew` says so; a changed one ends the run before the password is
    // sent) and logs in.
    void logIn(const DeviceTarget &target, uint16_t port, KnownHosts store, const QByteArray &user,
               const QByteArray &password, QString &keptNew)
    {
        checkBounds(QStringLiteral("the connect"));
        SshConnection::Limits limits;
        limits.connect = std::min(limits_.wait, overall_.left());
        limits.step = limits_.silence;
        connection_.emplace(DeviceTarget{target.address, port}, port, std::move(store), user, password,
                            SshConnection::Purpose::Commands, limits);
        SshConnection &connection = *connection_;
        for (;;) {
            if (stop_.stop_requested())
                throw RunEnded{QStringLiteral("interrupted by program exit")};
            switch (connection.stage()) {
            case SshConnection::Stage::Ready:
                return;
            case SshConnection::Stage::Failed:
                throw RunEnded{failureText(connection, user)};
            case SshConnection::Stage::AwaitingHostKeyAnswer:
                // Unattended, a new key is kept.
                connection.answerNewHostKey(true);
                if (connection.stage() != SshConnection::Stage::Failed)
                    keptNew = connection.hostKey()->runKeptNew();
                continue;
            case SshConnection::Stage::Connecting:
                break;
            default:
                checkBounds(stepName(connection.stage()));
                break;
            }
            if (!connection.expireIfDue()) {
                AwaitSocket(connection.wait(), std::min(limits_.wait, overall_.left()), wake_.fd());
                connection.advance();
            }
        }
    }

    // Runs `command` in a channel of its own and appends everything it prints
    // to `capture`, up to the channel's end, less NUL bytes (counted in
    // `nulBytesDropped`). Adds nothing when the device refuses the channel or
    // the command; a broken connection or a capture beyond limits.captureBytes
    // ends the run, as a part of the output would pass for all of it.
    void runCommand(const QByteArray &command, int lineIndex, QByteArray &capture, qsizetype &nulBytesDropped)
    {
        SshConnection &connection = *connection_;
        const QString opening = LineStep("the channel open of", lineIndex);
        const Call opened = repeat([&] { return connection.openCommandChannel(); }, WouldBlock, opening);
        if (opened == Call::Refused)
            return;
        if (opened != Call::Done)
            fail(opening);

        // The capture is the command's standard output; error output left
        // unread would fill the channel's window and stall it.
        const QString ignoring = LineStep("the error output of", lineIndex);
        if (repeat([&] { return connection.ignoreErrorOutput(); }, WouldBlock, ignoring) != Call::Done)
            fail(ignoring);

        const QString starting = LineStep("the start of the command of", lineIndex);
        const Call started = repeat([&] { return connection.startCommand(command); }, WouldBlock, starting);
        if (started == Call::Refused) {
            closeChannel(lineIndex);
            return;
        }
        if (started != Call::Done)
            fail(starting);

        const QString reading = LineStep("the output of", lineIndex);
        char buffer[ReadBufferSize];
        for (;;) {
            qsizetype received = 0;
            const Call read = repeat(
                [&] {
                    Call call = Call::Done;
                    received = connection.readCommandOutput(buffer, sizeof buffer, call);
                    return call;
                },
                WouldBlock, reading);
            if (read != Call::Done)
                fail(reading);
            if (received == 0)
                break;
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
        SshConnection &connection = *connection_;
        const Deadline deadline(std::min(limits_.wait, overall_.left()));
        while (connection.disconnect() == Call::Blocked && !deadline.passed())
            AwaitSocket(connection.wait(), deadline.left(), wake_.fd());
    }

private:
    static QString stepName(SshConnection::Stage stage)
    {
        return stage == SshConnection::Stage::Handshaking ? QStringLiteral("the handshake")
                                                          : QStringLiteral("the login");
    }

    QString failureText(const SshConnection &connection, const QByteArray &user) const
    {
        const SshConnection::Failure &failure = connection.failure();
        switch (failure.step) {
        case SshStep::Target:
        case SshStep::Connect:
            return QStringLiteral("not reachable: %1 port %2: %3")
                .arg(QString::fromLatin1(connection.target()->address.dotted()))
                .arg(connection.port())
                .arg(failure.text);
        case SshStep::Session:
            return QStringLiteral("no SSH session could be made");
        case SshStep::HostKey:
            return connection.hostKey()->runRefusal();
        default:
            break;
        }
        const QString step = failure.step == SshStep::Handshake ? QStringLiteral("the handshake")
                                                                 : QStringLiteral("the login");
        if (failure.timedOut)
            return QStringLiteral("no answer from the device for %1 during %2").arg(DurationText(limits_.silence), step);
        if (failure.credentialsRefused)
            return QStringLiteral("login refused for user \"%1\": %2").arg(QString::fromUtf8(user), failure.text);
        return QStringLiteral("the connection failed during %1: %2").arg(step, failure.text);
    }

    // Calls `call` again and again while `wouldBlock` says its result means
    // "try again", waiting for the socket in between; its last result.
    template <typename Step, typename Blocked>
    std::invoke_result_t<Step> repeat(Step call, Blocked wouldBlock, const QString &step)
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
            AwaitSocket(connection_->wait(), std::min({limits_.wait, silence.left(), overall_.left()}), wake_.fd());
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
        if (repeat([&] { return connection_->closeCommandChannel(); }, WouldBlock, closing) != Call::Done)
            fail(closing);
    }

    [[noreturn]] void fail(const QString &step) const
    {
        throw RunEnded{QStringLiteral("the connection failed during %1: %2").arg(step, connection_->lastError())};
    }

    SshRunLimits limits_;
    Deadline overall_;
    std::stop_token stop_;
    // Readable once a stop is requested, so no wait outlasts it.
    SocketHandle wake_;
    std::optional<SshConnection> connection_;
    // Last, so it is gone before the descriptor it writes to.
    std::stop_callback<std::function<void()>> interrupt_;
};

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
    connection.logIn(target, port, KnownHosts::InFolder(env.programFolder), task.SshUser, task.SshPassword,
                     report.newHostKey);
    SshRunLoggedIn = true;

    for (int lineIndex = 0; lineIndex < dialogue.ExpectCount; ++lineIndex) {
        if (LineRuns(dialogue, lineIndex, report.capture))
            connection.runCommand(dialogue.SendStrings[lineIndex], lineIndex, report.capture, report.nulBytesDropped);
    }
    connection.disconnect();
}

}  // namespace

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
