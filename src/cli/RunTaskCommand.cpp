#include "cli/RunTaskCommand.h"

#include "cli/RecordArguments.h"
#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/SqliteHandles.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRun.h"

#include <QFileInfo>

namespace {

const QString Usage = QStringLiteral(
    "usage: tessaly-cli run-task [--folder DIR] TASKFILE\n"
    "       tessaly-cli run-task --help   (the task file format)");

const QString Help = QStringLiteral(
    "usage: tessaly-cli run-task [--folder DIR] TASKFILE\n"
    "\n"
    "Runs the task TASKFILE describes once, now, as a scheduled run would, and\n"
    "writes the run to DIR/TaskRuns.log. DIR is the program folder (default: the\n"
    "folder of tessaly-cli): databases in DIR/ConfDB, SSH host keys in\n"
    "DIR/known_hosts.\n"
    "\n"
    "TASKFILE is an INI file in QSettings' format:\n"
    "  [Task]\n"
    "  Method=Telnet                 Telnet or SSH\n"
    "  Target=192.0.2.10             IPv4 address or host name\n"
    "  Database=CoreBackups          without .db; empty or absent: run only\n"
    "  SshUser=...  SshPassword=...  SSH only, both needed\n"
    "  [Alarm]                       optional; all six keys when present\n"
    "  Keyword=...  MailTo=\"a@example.org,b@example.org\"  SmtpServer=...\n"
    "  SmtpUser=...  SmtpPassword=...  Sender=...\n"
    "  [Dialogue]\n"
    "  size=3\n"
    "  1\\Expect=Username:\n"
    "  1\\Send=backup\n"
    "  2\\Expect=Password:\n"
    "  2\\Send=secret\n"
    "  3\\Expect=#\n"
    "  3\\Send=show running-config\n"
    "Write values with a comma, a ';' or blanks at either end in double quotes\n"
    "(\" \" is the wildcard expect string) and a backslash as \\\\. A file that\n"
    "holds a password must not be readable by group or others (chmod 600).\n"
    "\n"
    "Prints Database<TAB>Record of a stored backup. Exit status: 0 the run is\n"
    "complete; 1 the run failed or was cut at its time limit (the reason on\n"
    "standard error); 2 the task file is wrong (the key at fault on standard\n"
    "error) and nothing ran.\n");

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
        stored = DatabaseName(report.database).toUtf8() + '\t' + report.recordName + '\n';
    }
    if (report.cutAtLimit)
        return {1, stored, run + QStringLiteral(" was cut at its time limit: what came until then is stored")};
    return CliResult::success(stored);
}

}  // namespace

CliResult RunRunTaskCommand(const QStringList &arguments, const QString &programFolder)
{
    if (arguments == QStringList{QStringLiteral("--help")})
        return CliResult::success(Help.toUtf8());
    const auto parsed = ParseRecordArguments(arguments, programFolder, {});
    if (!parsed || parsed->positionals.size() != 1)
        return CliResult::usage(Usage);
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(QStringLiteral("%1: no such program folder").arg(parsed->folder));
    const QString &path = parsed->positionals[0];
    const TaskFileResult read = ReadTaskFile(path);
    if (!read.task)
        return BadTaskFile(path, read.problem);

    EnsureDefaultDatabase(parsed->folder);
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
    return Outcome(RunTask(model, 0, environment));
}
