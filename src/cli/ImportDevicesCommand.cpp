#include "cli/ImportDevicesCommand.h"

#include "cli/CommandHelp.h"
#include "tasks/files/DeviceImport.h"
#include "tasks/files/TaskFolder.h"

#include <QFileInfo>

#include <optional>

namespace {

struct ImportArguments {
    QString folder;
    bool replace = false;
    QStringList positionals;
};

std::optional<ImportArguments> Parse(const QStringList &arguments, const QString &programFolder)
{
    ImportArguments parsed{programFolder, false, {}};
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--")))
            parsed.positionals += argument;
        else if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument == QLatin1String("--replace"))
            parsed.replace = true;
        else if (argument == QLatin1String("--folder") && i + 1 < arguments.size())
            parsed.folder = arguments[++i];
        else
            return std::nullopt;
    }
    if (parsed.positionals.size() != 2)
        return std::nullopt;
    return parsed;
}

QByteArray WrittenLines(const QStringList &paths)
{
    QByteArray lines;
    for (const QString &path : paths)
        lines += (ListField(path) + QLatin1Char('\n')).toUtf8();
    return lines;
}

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
    const auto parsed = Parse(arguments, programFolder);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("import-devices")));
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
    if (write.failure)
        return {1, WrittenLines(write.written),
                *write.failure + QStringLiteral("; the task files before it are written, those after it are not")};
    return CliResult::success(WrittenLines(write.written));
}
