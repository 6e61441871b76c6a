// tessaly-cli: the analysis and the databases of Tessaly for scripts and pipelines.
#include "cli/AnalyzeCommand.h"
#include "cli/CliOutput.h"

#include <QCoreApplication>

namespace {

const QString Usage = QStringLiteral(
    "usage: tessaly-cli COMMAND [ARGUMENTS]\n"
    "commands:\n"
    "  analyze [--template FILE] [--ranges] CONFIG\n");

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
    return Emit(CliResult::usage(QStringLiteral("unknown command \"%1\"\n%2").arg(command, Usage)));
}
