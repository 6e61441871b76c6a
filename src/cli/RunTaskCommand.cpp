#include "cli/RunTaskCommand.h"

#include "cli/CommandHelp.h"
#include "cli/RecordArguments.h"
#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "cli/ProgramFolder.h"
#include "confdb/SqliteHandles.h"
#include "tasks/files/TaskFile.h"
#include "tasks/model/TaskModel.h"
#include "tasks/runs/TaskRun.h"

#include <QFileInfo>

namespace {

CliResult BadTaskFile(const QString &path, const QString &problem)
{
    return CliResult::usage(path + QStringLiteral(": ") + problem);
}

bool HasBackupTable(const QString &folder, const QString &database)
{
    DbConnection connection(ConfigDbPath(folder, database), DbOpenMode::ExistingOnly);
    return connection.isOpen() && DbStatement(connection, "select id from BackupData limit 0").isPrepared();
}

// The task's database with its table, made when missing as the wizard makes it.
std::optional<QString> PrepareDatabase(const QString &folder, const QString &database)
{
    if (HasBackupTable(folder, database))
        return std::nullopt;
    const BackupDatabaseResult created = CreateBackupDatabase(folder, database);
    switch (created.outcome) {
    case BackupDatabaseOutcome::Created:
        return std::nullopt;
    case BackupDatabaseOutcome::OpenFailed:
        return QStringLiteral("Database %1 can not be created! %2").arg(database, created.detail);
    case BackupDatabaseOutcome::TableFailed:
        break;
    }
    return QStringLiteral("Data table can not be created in database %1! %2").arg(database, created.detail);
}

QString DatabaseName(const QByteArray &fileName)
{
    return QString::fromUtf8(fileName.chopped(3));
}

// What went wrong after a complete run: a mail or the comparison. Cron must
// hear of it, though the backup is stored.
std::optional<QString> AfterRunTrouble(const TaskRunReport &report)
{
    QStringList troubles;
    if (report.alarm && !report.alarm->outcome.sent)
        troubles += QStringLiteral("the alarm mail was not sent: ") + report.alarm->outcome.failure;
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

CliResult Outcome(const TaskRunReport &report)
{
    const QString run = QStringLiteral("%1 run of %2").arg(report.telnet ? QStringLiteral("Telnet")
                                                                         : QStringLiteral("SSH"),
                                                            QString::fromUtf8(report.target));
    if (!report.succeeded)
        return CliResult::failure(run + QStringLiteral(" failed: ") + report.failure);
    QByteArray stored;
    if (!report.database.isEmpty()) {
        if (!report.stored || !report.stored->status.done())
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

}  // namespace

CliResult RunRunTaskCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(arguments, programFolder, {});
    if (!parsed || parsed->positionals.size() != 1)
        return CliResult::usage(UsageError(QStringLiteral("run-task"),
                                           parsed ? PositionalProblem(parsed->positionals, 1, 1) : parsed.problem()));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(QStringLiteral("%1: no such program folder").arg(parsed->folder));
    const QString &path = parsed->positionals[0];
    const TaskFileResult read = ReadTaskFile(path);
    if (!read.task)
        return BadTaskFile(path, read.problem);

    PrepareProgramFolder(parsed->folder);
    const ATTask &task = read.task->task;
    if (!task.RunOnly)
        if (const auto problem = PrepareDatabase(parsed->folder, DatabaseName(task.DbFileName)))
            return CliResult::failure(*problem);

    TaskModel model;
    *model.NewDialogue() = read.task->dialogue;
    // A fresh model and a dialogue of at least one line: always confirmed.
    model.ConfirmTask(task);
    TaskRunEnvironment environment;
    environment.programFolder = parsed->folder;
    environment.diffIgnoreFallbackFolder = programFolder;
    environment.taskFile = QFileInfo(path).absoluteFilePath();
    return Outcome(RunTask(model, 0, environment));
}
