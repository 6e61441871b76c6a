/*
 * Turns run reports into tab-separated log lines, appends them to the log and reads the last lines
 * of each task back. Line puts moment, task, method and target ahead of the event, so the event's
 * name is the fifth field; TakeLine relies on that position when it sorts lines by task. Appends
 * are serialised by a mutex within the process and by flock between processes, while the readers
 * take no lock. TaskRunLogTails reads the whole log at each call, whereas TaskRunLogFollower
 * remembers how far it has read.
 */
#include "tasks/runs/TaskRunLog.h"

#include "net/NetworkError.h"
#include "tasks/mail/ChangeMail.h"
#include "tasks/model/DateTimeText.h"

#include <QFile>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A field as one piece of a line: device and task texts may hold any byte.
QByteArray Field(const QByteArray &text)
{
    QByteArray cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text would be negative and pass for
        // control characters; as unsigned they are copied unchanged. Byte 0x1B becomes \x1B, and 7
        // is padded to \x07.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t')
            cleaned += "\\t";
        else if (byte == '\n')
            cleaned += "\\n";
        else if (byte == '\r')
            cleaned += "\\r";
        else if (byte < 0x20 || byte == 0x7F)
            cleaned += "\\x" + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            cleaned += c;
    }
    return cleaned;
}

QByteArray Field(const QString &text)
{
    return Field(text.toUtf8());
}

QByteArray TaskName(int taskNumber, const QByteArray &taskFile)
{
    // This text is also the key of the tails, so with another wording the lines already in a log
    // would no longer match their task.
    return taskFile.isEmpty() ? "task " + QByteArray::number(taskNumber) : "task file " + Field(taskFile);
}

QByteArray Line(const QDateTime &moment, const TaskRunReport &report, const QByteArrayList &event)
{
    const QByteArray task = TaskName(report.taskNumber, report.taskFile);
    QByteArrayList fields{DateTimeText(moment), task, report.telnet ? "Telnet" : "SSH", Field(report.target)};
    fields += event;
    return fields.join('\t') + '\n';
}

QByteArray Bytes(qsizetype count)
{
    return QByteArray::number(count) + " bytes";
}

QByteArrayList RunEvent(const TaskRunReport &report)
{
    // A failed run gives its reason and nothing more: the notes on silence and NUL bytes below go
    // only with a run that succeeded.
    if (!report.succeeded)
        return {"failed", Field(report.failure)};
    QByteArrayList event;
    if (report.database.isEmpty())
        event = {"run only", Bytes(report.capture.size()) + " received"};
    else if (report.stored && report.stored->status.done())
        event = {"stored", Field(report.recordName), Field(report.database), Bytes(report.capture.size())};
    else
        event = {"not stored", Field(report.recordName), Field(report.database),
                 report.stored ? "database error: " + Field(report.stored->status.detail)
                               : QByteArray("the run stored nothing")};
    if (report.endedBySilenceSeconds > 0)
        event += "ended after " + QByteArray::number(report.endedBySilenceSeconds) + " s of silence";
    if (report.nulBytesDropped > 0)
        event += QByteArray::number(report.nulBytesDropped) + " NUL bytes left out";
    return event;
}

// A mail that went out less protected than a task's default says so.
QByteArrayList MailEvent(const QByteArray &kind, const MailAttempt &mail)
{
    if (!mail.outcome.sent)
        return {kind, "not sent: " + Field(mail.outcome.failure)};
    // VerifiedTls leaves the switch for the plain "sent" below; the weaker transports name what
    // was missing.
    switch (mail.outcome.transport) {
    case SmtpTransport::VerifiedTls:
        break;
    case SmtpTransport::UnverifiedTls:
        return {kind, "sent (certificate not verified)"};
    case SmtpTransport::Plain:
        return {kind, "sent (not encrypted)"};
    }
    return {kind, "sent"};
}

QByteArrayList ChangesEvent(const ChangeReport &changes)
{
    switch (changes.outcome) {
    case BackupChanges::Outcome::FirstBackup:
        return {"changes", "first backup: nothing earlier to compare with"};
    case BackupChanges::Outcome::Unchanged:
        return {"changes", "unchanged since " + Field(changes.previousRecord)};
    case BackupChanges::Outcome::Changed:
        return {"changes", "changed since " + Field(changes.previousRecord) + ": "
                               + ChangeCountsText(changes.added, changes.removed)};
    case BackupChanges::Outcome::NotCompared:
        break;
    }
    return {"changes", "not compared: " + Field(changes.failure)};
}

// Lines about mails and changes follow a run's own line; they are not the run.
bool IsRunEvent(const QByteArray &event)
{
    // Side lines are told by exclusion, so a new kind must be added here or it would take the
    // place of the run's own line in lastRun. "not started" counts as a run's line.
    return event != "host key" && event != "alarm mail" && event != "changes" && event != "change mail" &&
           event != "missed starts" && event != "not loaded";
}

// Threads of this process take turns here; other processes are kept apart by
// the file lock, which also covers a write the system splits.
std::mutex LogWriteLock;

std::optional<QString> Failure(const QString &path, int error)
{
    return QStringLiteral("The run log %1 can not be written: %2")
        .arg(path, QString::fromStdString(SystemErrorText(error)));
}

}  // namespace

QString TaskRunLogPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/TaskRuns.log");
}

QByteArray TaskRunLogLines(const TaskRunReport &report)
{
    // The run's line comes first and bears the start of the run. The mail and comparison lines
    // bear their own moments, the host key line that of the run.
    QByteArray lines = Line(report.started, report, RunEvent(report));
    if (!report.newHostKey.isEmpty())
        lines += Line(report.started, report, {"host key", Field(report.newHostKey)});
    if (report.alarm)
        lines += Line(report.alarm->moment, report, MailEvent("alarm mail", *report.alarm));
    if (report.changes) {
        lines += Line(report.changes->compared, report, ChangesEvent(*report.changes));
        if (report.changes->mail)
            lines += Line(report.changes->mail->moment, report, MailEvent("change mail", *report.changes->mail));
    }
    return lines;
}

QByteArray StartRefusedLogLine(const TaskRunReport &report)
{
    return Line(report.started, report, {"not started", Field(report.failure)});
}

std::optional<QString> AppendToTaskRunLog(const QString &programFolder, const QByteArray &lines)
{
    const QString path = TaskRunLogPath(programFolder);
    const std::lock_guard lock(LogWriteLock);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failure(path, errno);
    std::optional<QString> failure;
    // Waits for another writer to finish, where TaskFileLock gives up at once. The lock covers the
    // whole loop below and ends with the close.
    if (::flock(fd, LOCK_EX) != 0) {
        failure = Failure(path, errno);
    } else {
        qsizetype written = 0;
        while (written < lines.size()) {
            const ssize_t n = ::write(fd, lines.constData() + written, static_cast<size_t>(lines.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that returns 0 sets no errno, so EIO is reported for it.
                failure = Failure(path, n < 0 ? errno : EIO);
                break;
            }
            // A short write goes on where it stopped: if 120 of 200 bytes were taken, the next
            // call starts at offset 120 with 80 left.
            written += n;
        }
    }
    ::close(fd);
    return failure;
}

QByteArray MissedStartsLogLine(const QDateTime &moment, const TaskRunReport &task, qint64 missed,
                               const QDateTime &nextStart)
{
    const QByteArray starts = missed == 1 ? QByteArray("1 start") : QByteArray::number(missed) + " starts";
    return Line(moment, task,
                {"missed starts",
                 starts + " missed while the program was closed; next start " + DateTimeText(nextStart)});
}

QByteArray NotLoadedLogLine(const QDateTime &moment, const QString &taskFile, const QString &why)
{
    // With no report to hand to Line, the same field order is laid out here. The 0 does not show
    // as long as taskFile is not empty.
    const QByteArrayList fields{DateTimeText(moment), TaskName(0, taskFile.toUtf8()), "-", "-", "not loaded",
                                Field(why)};
    return fields.join('\t') + '\n';
}

QByteArray TaskRunLogName(int taskNumber, const QString &taskFile)
{
    return TaskName(taskNumber, taskFile.toUtf8());
}

namespace {

// The moment texts are fixed-width, so they compare as the moments do.
QByteArray SinceText(const QDateTime &since)
{
    // An empty text sorts before every moment, so an invalid `since` lets all lines through in
    // TakeLine.
    return since.isValid() ? DateTimeText(since) : QByteArray();
}

// Adds one line of the log, without its line end, to the tails it belongs to.
void TakeLine(std::map<QByteArray, TaskRunLogTail> &tails, const QByteArray &line, int count, const QByteArray &from)
{
    const QByteArrayList fields = line.split('\t');
    // Guards the accesses to fields[1] and fields[4] below; a line of another shape is skipped.
    if (fields.size() <= 4 || !fields[1].startsWith("task "))
        return;
    // Tested before tails[...] creates an entry, so a numbered task with only older lines does not
    // appear at all.
    if (!fields[1].startsWith("task file ") && fields[0] < from)
        return;
    TaskRunLogTail &tail = tails[fields[1]];
    // lastRun is kept apart from the list, so it outlasts the moment when later lines push the
    // run's line out.
    if (IsRunEvent(fields[4]))
        tail.lastRun = line;
    tail.lines.append(line);
    // One line comes in per call, so dropping one is enough: with a count of 3, the fourth line
    // pushes out the first.
    if (tail.lines.size() > count)
        tail.lines.removeFirst();
}

}  // namespace

std::map<QByteArray, TaskRunLogTail> TaskRunLogTails(const QString &programFolder, int count, const QDateTime &since)
{
    const QByteArray from = SinceText(since);
    std::map<QByteArray, TaskRunLogTail> tails;
    QFile log(TaskRunLogPath(programFolder));
    if (!log.open(QIODevice::ReadOnly))
        return tails;
    while (!log.atEnd()) {
        // Unlike in the follower, a last line without its line end is taken too.
        QByteArray line = log.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        TakeLine(tails, line, count, from);
    }
    return tails;
}

TaskRunLogFollower::TaskRunLogFollower(const QString &programFolder, int count, const QDateTime &since)
    : path_(TaskRunLogPath(programFolder)), count_(count), from_(SinceText(since))
{
}

const std::map<QByteArray, TaskRunLogTail> &TaskRunLogFollower::Tails()
{
    QFile log(path_);
    if (!log.open(QIODevice::ReadOnly))
        return tails_;
    // A file shorter than the part already read is not the one the tails came from, so they are
    // dropped with the position; keeping them would list old lines beside the new.
    if (log.size() < readThrough_) {
        tails_.clear();
        readThrough_ = 0;
    }
    if (!log.seek(readThrough_))
        return tails_;
    const QByteArray appended = log.readAll();
    // A line still being written is taken once its end is there.
    const qsizetype whole = appended.lastIndexOf('\n') + 1;
    // If 150 bytes were appended and the last line end is at index 119, whole is 120 and the other
    // 30 bytes wait. Without a line end, whole is 0 and the loop does not run.
    for (qsizetype begin = 0; begin < whole;) {
        const qsizetype end = appended.indexOf('\n', begin);
        TakeLine(tails_, appended.mid(begin, end - begin), count_, from_);
        begin = end + 1;
    }
    // Moves past whole lines only, so the next call reads an unfinished line again from its
    // beginning.
    readThrough_ += whole;
    return tails_;
}
