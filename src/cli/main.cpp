// tessaly-cli: the analysis, the databases and the tasks of Tessaly for scripts and pipelines.
#include "cli/AnalyzeCommand.h"
#include "cli/CliOutput.h"
#include "cli/CommandHelp.h"
#include "cli/DiffCommand.h"
#include "cli/RecordCommands.h"
#include "cli/RunTaskCommand.h"
#include "cli/RunTasksCommand.h"
#include "cli/SearchCommand.h"

#include <QCoreApplication>

#include <map>

namespace {

using Command = CliResult (*)(const QStringList &, const QString &);

const std::map<QString, Command> Commands = {
    {QStringLiteral("analyze"), RunAnalyzeCommand}, {QStringLiteral("databases"), RunDatabasesCommand},
    {QStringLiteral("records"), RunRecordsCommand}, {QStringLiteral("show"), RunShowCommand},
    {QStringLiteral("save"), RunSaveCommand},       {QStringLiteral("delete"), RunDeleteCommand},
    {QStringLiteral("search"), RunSearchCommand},   {QStringLiteral("diff"), RunDiffCommand},
    {QStringLiteral("run-task"), RunRunTaskCommand}, {QStringLiteral("run-tasks"), RunRunTasksCommand},
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Emit(CliResult::usage(ProgramUsage()));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help"))
        return Emit(CliResult::success(ProgramHelp().toUtf8()));
    const auto found = Commands.find(command);
    if (found == Commands.end())
        return Emit(CliResult::usage(QStringLiteral("unknown command \"%1\"\n%2").arg(command, ProgramUsage())));
    if (AsksForHelp(arguments))
        return Emit(CliResult::success(CommandHelp(command).value_or(ProgramHelp()).toUtf8()));
    return Emit(found->second(arguments, QCoreApplication::applicationDirPath()));
}
