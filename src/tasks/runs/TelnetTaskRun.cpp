#include "tasks/runs/TelnetTaskRun.h"

#include "net/DeviceTarget.h"
#include "net/NetworkError.h"
#include "net/TelnetClient.h"
#include "tasks/runs/BackupStore.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/DurationText.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char FailedRunText[] = "Target host can not be reached or input wrong commands!";

enum class Phase {
    AwaitingLine,  // line LineIndex waits for its expect string
    Capturing,     // every line typed; taking what the device still sends
    Ended,         // after the last line: closed, prompt back, or silence
    Failed,
    Interrupted,   // the program is closing
};

// The prompt a device shows again once the last command's output is done:
// the last expect string of the dialogue that is not the wildcard.
QByteArray LastPrompt(const ATCommand &dialogue, int lineCount)
{
    for (int line = lineCount - 1; line >= 0; --line) {
        if (dialogue.ExpectStrings[line] != ATCommand::WildcardExpect)
            return dialogue.ExpectStrings[line];
    }
    return {};
}

// Whether `prompt` ends `output` (blanks after it aside) on a line of its own
// after at least one line break, so a command echo alone does not count.
bool PromptStandsAtEnd(QByteArrayView output, const QByteArray &prompt)
{
    if (prompt.isEmpty())
        return false;
    while (output.endsWith(' '))
        output.chop(1);
    if (!output.endsWith(prompt))
        return false;
    return output.first(output.size() - prompt.size()).contains('\n');
}

std::chrono::milliseconds Seconds(int seconds)
{
    return std::chrono::seconds(std::max(seconds, 1));
}

// Where the dialogue of one run stands.
struct TelnetPara {
    int32_t LineIndex = 0;  // the dialogue line whose expect string is awaited
    QByteArray BackupText;  // everything received, in arrival order
    bool Connected = false;
};

// One run. The run's thread connects, watches the clock and finishes; the
// client's receiving thread plays the dialogue in OnTelnetData. Both meet
// under lock_, which guards the run's TelnetPara and everything after it.
class TelnetTaskRun {
public:
    TelnetTaskRun(const TaskSpec &spec, const TaskRunEnvironment &env, const TelnetRunLimits &limits);

    TaskRunReport Run();

private:
    bool Connect();
    void AwaitDialogueEnd();
    TaskRunReport Finish();

    void OnTelnetData(const QByteArray &chunk, std::stop_token stopping);
    void OnConnectionEnded(int error);
    std::optional<int> MatchedLine(qsizetype appended) const;
    void TypeLine(int line, std::stop_token stopping);

    bool Finished() const { return phase_ != Phase::AwaitingLine && phase_ != Phase::Capturing; }
    void End(Phase phase, const QString &failure = {});
    qsizetype BytesReceived() const { return para_.BackupText.size() + nulBytesDropped_; }

    const int taskNumber_;
    const ATTask &task_;
    const ATCommand &dialogue_;
    const int lineCount_;
    const QByteArray lastPrompt_;
    const TaskRunEnvironment &env_;
    const TelnetRunLimits limits_;
    const std::chrono::milliseconds lineWait_;
    const std::chrono::milliseconds quietLimit_;
    const QDateTime started_;
    const Clock::time_point cutAt_;

    std::mutex lock_;
    std::condition_variable_any changed_;
    TelnetPara para_;
    Phase phase_;
    QString failure_;
    QDateTime endedAt_;
    // While the receiving thread handles a chunk (types, pauses) the device is
    // not counted as silent; its silence runs from quietSince_.
    bool handlingChunk_ = false;
    Clock::time_point quietSince_;
    // The awaited line's wait for its expect string runs from here.
    Clock::time_point lineSince_;
    // The awaited expect string is looked for in BackupText from here on:
    // everything received since the previous line was typed.
    qsizetype searchFrom_ = 0;
    bool promptBack_ = false;
    bool endedBySilence_ = false;
    qsizetype nulBytesDropped_ = 0;

    // Last, so it goes first: its receiving thread uses everything above.
    TelnetClient client_;
};

TelnetTaskRun::TelnetTaskRun(const TaskSpec &spec, const TaskRunEnvironment &env, const TelnetRunLimits &limits)
    : taskNumber_(spec.taskNumber),
      task_(spec.task),
      dialogue_(spec.dialogue),
      lineCount_(std::clamp(dialogue_.ExpectCount, 0, ATCommand::Capacity)),
      lastPrompt_(LastPrompt(dialogue_, lineCount_)),
      env_(env),
      limits_(limits),
      lineWait_(Seconds(task_.LineSeconds)),
      quietLimit_(Seconds(task_.QuietSeconds)),
      started_(QDateTime::currentDateTime()),
      cutAt_(Clock::now() + limits.overall),
      phase_(lineCount_ > 0 ? Phase::AwaitingLine : Phase::Capturing),
      client_([this](const QByteArray &chunk, std::stop_token stopping) { OnTelnetData(chunk, stopping); },
              limits.connect, [this](int error) { OnConnectionEnded(error); })
{
}

TaskRunReport TelnetTaskRun::Run()
{
    const std::stop_callback interrupt(env_.stop, [this] {
        const std::lock_guard lock(lock_);
        if (!Finished())
            End(Phase::Interrupted, QStringLiteral("interrupted by program exit"));
    });
    if (Connect())
        AwaitDialogueEnd();
    // Tells the device and stops the receiving thread: from here the run's
    // state is this thread's alone.
    client_.disconnect();
    TaskRunReport report = Finish();
    std::this_thread::sleep_for(limits_.releaseWait);
    return report;
}

bool TelnetTaskRun::Connect()
{
    {
        const std::lock_guard lock(lock_);
        if (Finished())
            return false;  // stopped before it began
    }
    const auto resolved = ResolveDeviceTarget(task_.TargetIp);
    if (const QString *refusal = std::get_if<QString>(&resolved)) {
        const std::lock_guard lock(lock_);
        End(Phase::Failed, QStringLiteral("not reachable: %1").arg(*refusal));
        return false;
    }
    const DeviceTarget &target = std::get<DeviceTarget>(resolved);
    try {
        client_.connectTo(target.address, target.portOr(env_.telnetPort));
    } catch (const NetworkError &error) {
        const std::lock_guard lock(lock_);
        End(Phase::Failed, QStringLiteral("not reachable: %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    const std::lock_guard lock(lock_);
    if (!Finished())
        para_.Connected = true;
    quietSince_ = lineSince_ = Clock::now();
    return true;
}

void TelnetTaskRun::AwaitDialogueEnd()
{
    std::unique_lock lock(lock_);
    while (!Finished()) {
        const Clock::time_point now = Clock::now();
        if (now >= cutAt_) {
            End(Phase::Failed, QStringLiteral("the run reached its limit of %1").arg(DurationText(limits_.overall)));
            break;
        }
        Clock::time_point wakeAt = cutAt_;
        if (!handlingChunk_ && phase_ == Phase::AwaitingLine) {
            const Clock::time_point givenUpAt = lineSince_ + lineWait_;
            if (now >= givenUpAt) {
                End(Phase::Failed, QStringLiteral("dialogue line %1 got no answer within %2")
                                       .arg(para_.LineIndex + 1)
                                       .arg(DurationText(lineWait_)));
                break;
            }
            wakeAt = std::min(wakeAt, givenUpAt);
        } else if (!handlingChunk_) {
            const Clock::time_point settledAt = quietSince_ + limits_.promptSettle;
            const Clock::time_point silentAt = quietSince_ + quietLimit_;
            if (promptBack_ && now >= settledAt) {
                End(Phase::Ended);
                break;
            }
            if (now >= silentAt) {
                endedBySilence_ = true;
                End(Phase::Ended);
                break;
            }
            wakeAt = std::min({wakeAt, silentAt, promptBack_ ? settledAt : silentAt});
        }
        changed_.wait_until(lock, wakeAt);
    }
}

TaskRunReport TelnetTaskRun::Finish()
{
    TaskRunReport report;
    report.started = started_;
    report.taskNumber = taskNumber_;
    report.telnet = true;
    report.target = task_.TargetIp;
    report.database = task_.RunOnly ? QByteArray() : task_.DbFileName;

    QDateTime endedAt;
    bool interrupted = false;
    {
        const std::lock_guard lock(lock_);
        report.succeeded = phase_ == Phase::Ended;
        interrupted = phase_ == Phase::Interrupted;
        report.failure = failure_;
        report.capture = para_.BackupText;
        report.nulBytesDropped = nulBytesDropped_;
        if (endedBySilence_)
            report.endedBySilenceSeconds = static_cast<int>(quietLimit_.count() / 1000);
        endedAt = endedAt_;
    }
    if (!report.succeeded) {
        // The program is closing: nobody is left to read a message, and no schedule goes on.
        if (interrupted)
            return report;
        if (env_.showMessage)
            env_.showMessage(QString::fromLatin1(FailedRunText));
        report.endsSchedule = true;
    } else if (!task_.RunOnly) {
        report.recordName = BackupRecordName(endedAt);
        report.stored = StoreBackupRecord(env_.programFolder, task_, report.recordName, report.capture);
    }
    return report;
}

void TelnetTaskRun::OnTelnetData(const QByteArray &chunk, std::stop_token stopping)
{
    std::optional<int> line;
    {
        const std::lock_guard lock(lock_);
        if (Finished())
            return;
        if (para_.BackupText.size() + chunk.size() > limits_.captureBytes) {
            End(Phase::Failed, CaptureTooLargeText(limits_.captureBytes));
            return;
        }
        handlingChunk_ = true;
        const qsizetype before = para_.BackupText.size();
        nulBytesDropped_ += AppendDeviceText(para_.BackupText, chunk);
        line = MatchedLine(para_.BackupText.size() - before);
        if (phase_ == Phase::Capturing)
            promptBack_ = PromptStandsAtEnd(QByteArrayView(para_.BackupText).sliced(searchFrom_), lastPrompt_);
    }
    if (line)
        TypeLine(*line, stopping);
    const std::lock_guard lock(lock_);
    handlingChunk_ = false;
    quietSince_ = Clock::now();
    changed_.notify_all();
}

void TelnetTaskRun::OnConnectionEnded(int error)
{
    const std::lock_guard lock(lock_);
    if (Finished())
        return;
    if (error != 0)
        End(Phase::Failed, QStringLiteral("connection broken after %1 bytes: %2")
                               .arg(BytesReceived())
                               .arg(QString::fromStdString(SystemErrorText(error))));
    else if (phase_ == Phase::AwaitingLine)
        End(Phase::Failed,
            QStringLiteral("the device closed the connection at dialogue line %1").arg(para_.LineIndex + 1));
    else
        End(Phase::Ended);
}

std::optional<int> TelnetTaskRun::MatchedLine(qsizetype appended) const
{
    if (phase_ != Phase::AwaitingLine)
        return std::nullopt;
    const int line = para_.LineIndex;
    const QByteArray &expect = dialogue_.ExpectStrings[line];
    if (expect == ATCommand::WildcardExpect)
        return line;
    // Only the part of the text that this chunk can have completed.
    const qsizetype from = std::max(searchFrom_, para_.BackupText.size() - appended - expect.size() + 1);
    if (para_.BackupText.indexOf(expect, from) >= 0)
        return line;
    return std::nullopt;
}

void TelnetTaskRun::TypeLine(int line, std::stop_token stopping)
{
    try {
        for (const char character : dialogue_.SendStrings[line])
            client_.sendCharacter(character);
        client_.sendCharacter('\r');
    } catch (const NetworkError &error) {
        const std::lock_guard lock(lock_);
        if (!Finished())
            End(Phase::Failed, QStringLiteral("dialogue line %1 could not be typed: %2")
                                   .arg(line + 1)
                                   .arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    std::unique_lock lock(lock_);
    if (Finished())
        return;
    para_.LineIndex = line + 1;
    para_.Connected = true;
    searchFrom_ = para_.BackupText.size();
    if (para_.LineIndex == lineCount_)
        phase_ = Phase::Capturing;
    // The device gets its second before anything it sends is looked at; an
    // end of the run cuts the pause short.
    changed_.wait_for(lock, stopping, limits_.pauseAfterLine, [this] { return Finished(); });
    lineSince_ = Clock::now();
}

void TelnetTaskRun::End(Phase phase, const QString &failure)
{
    phase_ = phase;
    failure_ = failure;
    endedAt_ = QDateTime::currentDateTime();
    para_.Connected = phase == Phase::Ended;
    changed_.notify_all();
}

}  // namespace

TaskRunReport RunTelnetTask(const TaskSpec &spec, const TaskRunEnvironment &env, const TelnetRunLimits &limits)
{
    return TelnetTaskRun(spec, env, limits).Run();
}
