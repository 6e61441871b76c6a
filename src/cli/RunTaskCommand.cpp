/*
 * Runs a single task file once and turns its report into the command's result. Arguments, folder
 * and task file are checked in that order before the folder is prepared, and each failure ends the
 * command there.
 */
#include "cli/RunTaskCommand.h"

#include "cli/CommandHelp.h"
#include "cli/ProgramFolder.h"
#include "cli/RecordArguments.h"
#include "cli/TaskFileRun.h"

#include <QFileInfo>

CliResult RunRunTaskCommand(const QStringList &arguments, const QString &programFolder)
{
    // The accepted list is empty, so --folder is the only option this command takes.
    const auto parsed = ParseRecordArguments(arguments, programFolder, {});
    if (!parsed || parsed->positionals.size() != 1)
        return CliResult::usage(UsageError(QStringLiteral("run-task"),
                                           parsed ? PositionalProblem(parsed->positionals, 1, 1) : parsed.problem()));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(QStringLiteral("%1: no such program folder").arg(parsed->folder));
    const QString &path = parsed->positionals[0];
    // The file is checked before the folder is touched: a wrong file changes nothing.
    const TaskFileResult read = ReadTaskFile(path);
    if (!read.task)
        return BadTaskFile(path, read.problem);
    PrepareProgramFolder(parsed->folder);
    PreparedDatabases prepared;
    // The result is either a problem that already has the form of a command result, or a run ready
    // to start.
    auto ready = ReadyTaskFileRun(path, *read.task, parsed->folder, prepared);
    if (auto *problem = std::get_if<TaskFileProblem>(&ready))
        return *problem;
    return RunResult(RunReadyTaskFile(std::get<ReadyTaskFile>(ready), parsed->folder, programFolder));
}
