// tessaly-cli: the analysis and the databases of Tessaly for scripts and pipelines.
#include "cli/AnalyzeCommand.h"
#include "cli/CliOutput.h"
#include "cli/RecordCommands.h"
#include "cli/RunTaskCommand.h"
#include "cli/SearchCommand.h"

#include <QCoreApplication>

#include <map>

namespace {

const QString Usage = QStringLiteral(
    "usage: tessaly-cli COMMAND [ARGUMENTS]\n"
    "commands:\n"
    "  analyze [--template FILE] [--ranges] CONFIG\n"
    "  databases [--folder DIR]\n"
    "  records [--folder DIR] DB\n"
    "  show [--folder DIR] [--picture FILE] DB RECORD\n"
    "  save [--folder DIR] [--picture FILE] NAME CONFIG\n"
    "  delete [--folder DIR] DB RECORD\n"
    "  search [--folder DIR] [--case-sensitive] KEYWORD DB...\n"
    "  run-task [--folder DIR] TASKFILE    (run-task --help: the task file)\n");

using RecordCommand = CliResult (*)(const QStringList &, const QString &);

const std::map<QString, RecordCommand> RecordCommands = {
    {QStringLiteral("databases"), RunDatabasesCommand}, {QStringLiteral("records"), RunRecordsCommand},
    {QStringLiteral("show"), RunShowCommand},           {QStringLiteral("save"), RunSaveCommand},
    {QStringLiteral("delete"), RunDeleteCommand},       {QStringLiteral("search"), RunSearchCommand},
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Emit(CliResult::usage(Usage));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("analyze"))
        return Emit(RunAnalyzeCommand(arguments, QCoreApplication::applicationDirPath()));
    if (command == QLatin1String("run-task"))
        return Emit(RunRunTaskCommand(arguments, QCoreApplication::applicationDirPath()));
    if (const auto found = RecordCommands.find(command); found != RecordCommands.end())
        return Emit(found->second(arguments, QCoreApplication::applicationDirPath()));
    return Emit(CliResult::usage(QStringLiteral("unknown command \"%1\"\n%2").arg(command, Usage)));
}
