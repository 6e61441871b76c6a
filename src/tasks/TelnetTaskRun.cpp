#include "tasks/TelnetTaskRun.h"

#include "net/Ipv4Address.h"
#include "net/NetworkError.h"
#include "net/TelnetClient.h"
#include "tasks/AlarmMail.h"
#include "tasks/BackupStore.h"
#include "tasks/DateTimeText.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char FailedRunText[] = "Target host can not be reached or input wrong commands!";

// Tells whether the alarm keyword occurs in a chunk taken together with the
// keyword's length minus one bytes received before it, so a keyword that the
// network split over two chunks counts once, in the chunk that completes it.
class KeywordWatch {
public:
    explicit KeywordWatch(QByteArray keyword) : keyword_(std::move(keyword)) {}

    bool seenIn(const QByteArray &chunk)
    {
        if (keyword_.isEmpty())
            return false;
        const QByteArray seen = tail_ + chunk;
        tail_ = seen.right(keyword_.size() - 1);
        return seen.contains(keyword_);
    }

private:
    const QByteArray keyword_;
    QByteArray tail_;
};

enum class Phase {
    AwaitingLine,  // line LineIndex waits for its expect string
    Capturing,     // every line typed; taking what the device still sends
    Ended,         // after the last line the device fell silent or closed
    Failed,
    Cut,           // the overall limit came first
};

// One run. The run's thread connects, watches the clock and finishes; the
// client's receiving thread plays the dialogue in OnTelnetData. Both meet
// under lock_, which guards the run's TelnetPara and everything after it.
class TelnetTaskRun {
public:
    TelnetTaskRun(TaskModel &model, int index, TelnetPara &para, const TaskRunEnvironment &env,
                  const TelnetRunLimits &limits);

    TaskRunReport Run();

private:
    bool Connect();
    void AwaitDialogueEnd();
    TaskRunReport Finish();

    void OnTelnetData(const QByteArray &chunk, std::stop_token stopping);
    void OnConnectionEnded();
    void MailAlarm();
    std::optional<int> MatchedLine(qsizetype chunkSize) const;
    void TypeLine(int line, std::stop_token stopping);

    bool Finished() const { return phase_ == Phase::Ended || phase_ == Phase::Failed || phase_ == Phase::Cut; }
    void End(Phase phase, const QString &failure = {});

    TaskModel &model_;
    const int index_;
    const ATTask &task_;
    const ATCommand &dialogue_;
    const int lineCount_;
    const TaskRunEnvironment &env_;
    const TelnetRunLimits limits_;
    const QDateTime started_;
    const Clock::time_point cutAt_;

    std::mutex lock_;
    std::condition_variable_any changed_;
    TelnetPara &para_;
    Phase phase_;
    QString failure_;
    QDateTime endedAt_;
    // While the receiving thread handles a chunk (types, pauses, mails) the
    // device is not counted as silent; its silence runs from quietSince_.
    bool handlingChunk_ = false;
    Clock::time_point quietSince_;
    // The awaited expect string is looked for in BackupText from here on:
    // everything received since the previous line was typed.
    qsizetype searchFrom_ = 0;
    std::vector<MailAttempt> alarms_;

    KeywordWatch alarmWatch_;  // the receiving thread's alone
    // Last, so it goes first: its receiving thread uses everything above.
    TelnetClient client_;
};

TelnetTaskRun::TelnetTaskRun(TaskModel &model, int index, TelnetPara &para, const TaskRunEnvironment &env,
                             const TelnetRunLimits &limits)
    : model_(model),
      index_(index),
      task_(model.Task(index)),
      dialogue_(model.Dialogue(index)),
      lineCount_(std::clamp(dialogue_.ExpectCount, 0, ATCommand::Capacity)),
      env_(env),
      limits_(limits),
      started_(QDateTime::currentDateTime()),
      cutAt_(Clock::now() + limits.overall),
      para_(para),
      phase_(lineCount_ > 0 ? Phase::AwaitingLine : Phase::Capturing),
      alarmWatch_(task_.SendAlarm ? task_.AlarmKeyword : QByteArray()),
      client_([this](const QByteArray &chunk, std::stop_token stopping) { OnTelnetData(chunk, stopping); },
              limits.connect, [this] { OnConnectionEnded(); })
{
}

TaskRunReport TelnetTaskRun::Run()
{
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
    const std::optional<Ipv4Address> address = ParseIpv4Address(task_.TargetIp);
    if (!address) {
        const std::lock_guard lock(lock_);
        End(Phase::Failed, QStringLiteral("not reachable: \"%1\" is not an IPv4 address")
                               .arg(QString::fromLocal8Bit(task_.TargetIp)));
        return false;
    }
    try {
        client_.connectTo(*address, env_.telnetPort);
    } catch (const NetworkError &error) {
        const std::lock_guard lock(lock_);
        End(Phase::Failed, QStringLiteral("not reachable: %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    const std::lock_guard lock(lock_);
    if (!Finished())
        para_.Connected = true;
    quietSince_ = Clock::now();
    return true;
}

void TelnetTaskRun::AwaitDialogueEnd()
{
    std::unique_lock lock(lock_);
    while (!Finished()) {
        const Clock::time_point now = Clock::now();
        if (now >= cutAt_) {
            End(Phase::Cut);
            break;
        }
        Clock::time_point wakeAt = cutAt_;
        if (!handlingChunk_) {
            const bool awaiting = phase_ == Phase::AwaitingLine;
            const Clock::time_point silentAt = quietSince_ + (awaiting ? limits_.lineSilence : limits_.finalSilence);
            if (now >= silentAt) {
                if (awaiting)
                    End(Phase::Failed, QStringLiteral("dialogue line %1 got no answer").arg(para_.LineIndex + 1));
                else
                    End(Phase::Ended);
                break;
            }
            wakeAt = std::min(wakeAt, silentAt);
        }
        changed_.wait_until(lock, wakeAt);
    }
}

TaskRunReport TelnetTaskRun::Finish()
{
    TaskRunReport report;
    report.started = started_;
    report.taskNumber = index_ + 1;
    report.telnet = true;
    report.target = task_.TargetIp;
    report.database = task_.RunOnly ? QByteArray() : task_.DbFileName;

    QDateTime endedAt;
    {
        const std::lock_guard lock(lock_);
        report.succeeded = phase_ != Phase::Failed;
        report.failure = failure_;
        report.cutAtLimit = phase_ == Phase::Cut;
        report.capture = para_.BackupText;
        report.alarms = std::move(alarms_);
        endedAt = endedAt_;
    }
    if (!report.succeeded) {
        if (env_.showMessage)
            env_.showMessage(QString::fromLatin1(FailedRunText));
        model_.RequestStopTaskTimer(index_);
    } else if (!task_.RunOnly) {
        report.recordName = BackupRecordName(endedAt);
        report.stored = StoreBackupRecord(env_.programFolder, task_, report.recordName, report.capture);
    }
    return report;
}

void TelnetTaskRun::OnTelnetData(const QByteArray &chunk, std::stop_token stopping)
{
    {
        const std::lock_guard lock(lock_);
        if (Finished())
            return;
        handlingChunk_ = true;
        para_.BackupText += chunk;
    }
    if (alarmWatch_.seenIn(chunk))
        MailAlarm();
    std::optional<int> line;
    {
        const std::lock_guard lock(lock_);
        line = MatchedLine(chunk.size());
    }
    if (line)
        TypeLine(*line, stopping);
    const std::lock_guard lock(lock_);
    handlingChunk_ = false;
    quietSince_ = Clock::now();
    changed_.notify_all();
}

void TelnetTaskRun::OnConnectionEnded()
{
    const std::lock_guard lock(lock_);
    if (Finished())
        return;
    if (phase_ == Phase::AwaitingLine)
        End(Phase::Failed,
            QStringLiteral("the device closed the connection at dialogue line %1").arg(para_.LineIndex + 1));
    else
        End(Phase::Ended);
}

void TelnetTaskRun::MailAlarm()
{
    const QDateTime moment = QDateTime::currentDateTime();
    SmtpOutcome outcome = SendAlarmMail(task_, env_.smtpPort, env_.smtpLimits);
    const std::lock_guard lock(lock_);
    alarms_.push_back({moment, std::move(outcome)});
}

std::optional<int> TelnetTaskRun::MatchedLine(qsizetype chunkSize) const
{
    if (phase_ != Phase::AwaitingLine)
        return std::nullopt;
    const int line = para_.LineIndex;
    const QByteArray &expect = dialogue_.ExpectStrings[line];
    if (expect == ATCommand::WildcardExpect)
        return line;
    // Only the part of the text that this chunk can have completed.
    const qsizetype from = std::max(searchFrom_, para_.BackupText.size() - chunkSize - expect.size() + 1);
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
}

void TelnetTaskRun::End(Phase phase, const QString &failure)
{
    phase_ = phase;
    failure_ = failure;
    endedAt_ = QDateTime::currentDateTime();
    para_.Connected = phase != Phase::Failed;
    changed_.notify_all();
}

}  // namespace

TaskRunReport RunTelnetTask(TaskModel &model, int index, const TaskRunEnvironment &env, const TelnetRunLimits &limits)
{
    TelnetPara *para = model.TelnetRun(index);
    if (!para)
        throw std::logic_error("RunTelnetTask: the task's run state was not made first (StartTelnetRun)");
    return TelnetTaskRun(model, index, *para, env, limits).Run();
}
