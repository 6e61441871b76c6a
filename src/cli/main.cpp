// tessaly-cli: the analysis, the databases and the tasks of Tessaly for scripts and pipelines.
#include "cli/AnalyzeCommand.h"
#include "cli/AuditCommand.h"
#include "cli/CliOutput.h"
#include "cli/CommandHelp.h"
#include "cli/DiffCommand.h"
#include "cli/ImportDevicesCommand.h"
#include "cli/InputFiles.h"
#include "cli/RecordCommands.h"
#include "cli/RunTaskCommand.h"
#include "cli/RunTasksCommand.h"
#include "cli/SearchCommand.h"

#include <QCoreApplication>

#include <map>

namespace {

using Command = CliResult (*)(const QStringList &, const QString &);

// Maps the word typed to its handler, which gets the remaining arguments and the program's own
// directory. "--help", "-h", "--version" and "help" are answered before the lookup, so an entry
// under one of them would not be reached.
const std::map<QString, Command> Commands = {
    {QStringLiteral("analyze"), RunAnalyzeCommand}, {QStringLiteral("databases"), RunDatabasesCommand},
    {QStringLiteral("records"), RunRecordsCommand}, {QStringLiteral("show"), RunShowCommand},
    {QStringLiteral("save"), RunSaveCommand},       {QStringLiteral("delete"), RunDeleteCommand},
    {QStringLiteral("search"), RunSearchCommand},   {QStringLiteral("diff"), RunDiffCommand},
    {QStringLiteral("run-task"), RunRunTaskCommand},
    {QStringLiteral("import-devices"), RunImportDevicesCommand},
    {QStringLiteral("run-tasks"), RunRunTasksCommand},
    {QStringLiteral("audit"), RunAuditCommand},
};

} // namespace

int main(int argc, char *argv[])
{
    GuardStandardStreams();
    // Must exist before applicationDirPath() is asked for at the end. It takes argc by reference
    // and can remove options Qt itself knows, so the loop below sees what Qt left.
    QCoreApplication application(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(ArgumentText(argv[i]));
    if (arguments.isEmpty())
        return Emit(CliResult::usage(ProgramUsage()));
    // Taken off the list, so handlers see only what follows the command: "search vlan core" hands
    // over "vlan" and "core".
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return Emit(CliResult::success(ProgramHelp().toUtf8()));
    if (command == QLatin1String("--version"))
        return Emit(CliResult::success(QByteArrayLiteral("tessaly-cli " TESSALY_VERSION "\n")));
    if (command == QLatin1String("help")) {
        if (arguments.isEmpty())
            return Emit(CliResult::success(ProgramHelp().toUtf8()));
        if (const auto help = CommandHelp(arguments.first()); help && arguments.size() == 1)
            return Emit(CliResult::success(help->toUtf8()));
        return Emit(CliResult::usage(
            QStringLiteral("help: no such command \"%1\"\n%2").arg(arguments.first(), ProgramUsage())));
    }
    const auto found = Commands.find(command);
    if (found == Commands.end())
        return Emit(CliResult::usage(QStringLiteral("unknown command \"%1\"\n%2").arg(command, ProgramUsage())));
    // Checked after the lookup, so an unknown command stays a usage error even when help is asked
    // for; a known one without its own text gets the program's help.
    if (AsksForHelp(arguments))
        return Emit(CliResult::success(CommandHelp(command).value_or(ProgramHelp()).toUtf8()));
    return Emit(found->second(arguments, QCoreApplication::applicationDirPath()));
}
