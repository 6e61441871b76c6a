/*
 * Turns an inventory and a template into task files in two steps: a plan that collects the
 * problems, then the writing. A plan with any problem is refused before the write step is called.
 * Paths of written files go to the output, one per line, even when writing stops halfway.
 */
#include "cli/ImportDevicesCommand.h"

#include "cli/CommandHelp.h"
#include "cli/RecordArguments.h"
#include "tasks/files/DeviceImport.h"
#include "tasks/files/TaskFolder.h"

#include <QFileInfo>

namespace {

QByteArray WrittenLines(const QStringList &paths)
{
    QByteArray lines;
    for (const QString &path : paths)
        lines += (ListField(path) + QLatin1Char('\n')).toUtf8();
    return lines;
}

// Lists all the plan's problems at once, one per line, then the closing advice. The hint about
// --replace appears only if the plan found files already there.
CliResult Refused(const DeviceImportPlan &plan)
{
    QString closing = QStringLiteral("No task file was written. Rows are counted as a spreadsheet counts them, the "
                                     "header being row 1.");
    if (plan.filesThere)
        closing += QStringLiteral(" --replace replaces the task files that are there already.");
    return CliResult::failure(plan.problems.join(QLatin1Char('\n')) + QLatin1Char('\n') + closing);
}

}  // namespace

CliResult RunImportDevicesCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(arguments, programFolder, {QStringLiteral("--replace")});
    // Parsing failure is tested first, since positionals may only be read from a successful parse;
    // the message below makes the same distinction.
    if (!parsed || parsed->positionals.size() != 2)
        return CliResult::usage(UsageError(QStringLiteral("import-devices"),
                                           parsed ? PositionalProblem(parsed->positionals, 2, 2) : parsed.problem()));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(QStringLiteral("%1: no such program folder").arg(parsed->folder));

    DeviceImportRequest request;
    request.inventoryPath = parsed->positionals[0];
    request.templatePath = parsed->positionals[1];
    request.tasksFolder = TasksFolder(parsed->folder);
    request.replace = parsed->replace;
    const DeviceImportPlan plan = PlanDeviceImport(request);
    if (!plan.problems.isEmpty())
        return Refused(plan);
    const DeviceImportWrite write = WriteDeviceImport(plan, request.tasksFolder, request.replace);
    // Files written before the failure are still listed beside the message, so the user knows what
    // exists. Status 1 is set by hand because this result carries both.
    if (write.failure)
        return {1, WrittenLines(write.written),
                *write.failure + QStringLiteral("; the task files before it are written, those after it are not")};
    return CliResult::success(WrittenLines(write.written));
}
