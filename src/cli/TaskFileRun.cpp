/*
 * Takes a task file that has been read through its run and turns the report into a result for the
 * command line. ReadyTaskFileRun makes the database when the task stores a backup and wraps the
 * task in a spec, RunReadyTaskFile runs that spec on the calling thread, and the remaining
 * functions work on the report or its texts. An empty database name in the report stands for a run
 * that stores nothing, and OutcomeWord and RunResult both branch on it.
 */
#include "cli/TaskFileRun.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/SqliteHandles.h"
#include "tasks/runs/TaskRun.h"

#include <QFileInfo>

namespace {

// What went wrong after a complete run: a mail or the comparison. Cron must
// hear of it, though the backup is stored.
std::optional<QString> AfterRunTrouble(const TaskRunReport &report)
{
    QStringList troubles;
    if (report.alarm && !report.alarm->outcome.sent)
        troubles += QStringLiteral("the alarm mail was not sent: ") + report.alarm->outcome.failure;
    // A comparison that did not happen rules out the mail question, so at most one trouble comes
    // from here; with the alarm mail's the text can hold two, joined by "; ".
    if (report.changes) {
        if (report.changes->outcome == BackupChanges::Outcome::NotCompared)
            troubles += QStringLiteral("the backup was not compared: ") + report.changes->failure;
        else if (report.changes->mail && !report.changes->mail->outcome.sent)
            troubles += QStringLiteral("the change mail was not sent: ") + report.changes->mail->outcome.failure;
    }
    if (troubles.isEmpty())
        return std::nullopt;
    return troubles.join(QStringLiteral("; "));
}

// Needs both a store result in the report and a done status; a missing result counts as not
// stored.
bool Stored(const TaskRunReport &report)
{
    return report.stored && report.stored->status.done();
}

}  // namespace

// "core.db" gives "core"; a name without that ending, or an empty one, keeps its text. The match
// is case-sensitive, so "core.DB" keeps its ending.
QString DatabaseName(const QByteArray &fileName)
{
    return QString::fromUtf8(fileName.chopped(fileName.endsWith(".db") ? 3 : 0));
}

TaskFileProblem BadTaskFile(const QString &path, const QString &problem)
{
    return CliResult::usage(path + QStringLiteral(": ") + problem);
}

std::variant<ReadyTaskFile, TaskFileProblem> ReadyTaskFileRun(const QString &path, const TaskFileTask &read,
                                                               const QString &folder, PreparedDatabases &prepared)
{
    const ATTask &task = read.task;
    if (!task.RunOnly) {
        const QString database = DatabaseName(task.DbFileName);
        // The set belongs to the caller and is changed here without a lock, so calls that share
        // one must not overlap. A name goes in only after success, so a database that failed is
        // tried again for the next file that names it.
        if (!prepared.contains(database)) {
            if (const auto problem = EnsureBackupDatabase(folder, database))
                return CliResult::failure(*problem);
            prepared.insert(database);
        }
    }
    return ReadyTaskFile{TaskSpec{1, task, read.dialogue, QFileInfo(path).absoluteFilePath()}};
}

TaskRunReport RunReadyTaskFile(const ReadyTaskFile &ready, const QString &folder, const QString &fallbackFolder)
{
    TaskRunEnvironment environment;
    environment.programFolder = folder;
    environment.diffIgnoreFallbackFolder = fallbackFolder;
    // Each run of the command line has its own slot: the task file's lock
    // keeps two runs of one file apart.
    TaskRunSlots runSlots;
    return RunTask(ready.spec, runSlots.Claim(ready.spec.taskNumber), environment);
}

QString OutcomeWord(const TaskRunReport &report)
{
    if (!report.succeeded)
        return report.refused ? QStringLiteral("not started") : QStringLiteral("failed");
    if (report.database.isEmpty())
        return QStringLiteral("run only");
    return Stored(report) ? QStringLiteral("stored") : QStringLiteral("not stored");
}

QString ChangeWord(const TaskRunReport &report)
{
    if (!report.changes)
        return {};
    switch (report.changes->outcome) {
    case BackupChanges::Outcome::FirstBackup:
        return QStringLiteral("first backup");
    case BackupChanges::Outcome::Unchanged:
        return QStringLiteral("unchanged");
    case BackupChanges::Outcome::Changed:
        return QStringLiteral("changed");
    case BackupChanges::Outcome::NotCompared:
        break;
    }
    return QStringLiteral("not compared");
}

// Goes from worst to mildest: a failed or refused run, then a backup that was not stored, then
// trouble with a mail or the comparison. The first that applies decides the status.
CliResult RunResult(const TaskRunReport &report)
{
    const QString run = QStringLiteral("%1 run of %2").arg(report.telnet ? QStringLiteral("Telnet")
                                                                         : QStringLiteral("SSH"),
                                                            QString::fromUtf8(report.target));
    if (!report.succeeded)
        return CliResult::failure(run + (report.refused ? QStringLiteral(" not started: ") : QStringLiteral(" failed: "))
                                  + report.failure);
    // Stays empty for a run without a database, so such a run puts nothing on stdout even when it
    // succeeds.
    QByteArray stored;
    if (!report.database.isEmpty()) {
        if (!Stored(report))
            return CliResult::failure(
                run + QStringLiteral(": %1 was not stored in %2! %3")
                          .arg(QString::fromUtf8(report.recordName), DatabaseName(report.database),
                               report.stored ? report.stored->status.detail : QString()));
        stored = (ListField(DatabaseName(report.database)) + QLatin1Char('\t')
                  + ListField(QString::fromUtf8(report.recordName)) + QLatin1Char('\n'))
                     .toUtf8();
    }
    if (const std::optional<QString> trouble = AfterRunTrouble(report))
        return {3, stored, run + QStringLiteral(": ") + *trouble};
    return CliResult::success(stored);
}
