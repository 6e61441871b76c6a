#include "cli/AnalyzeCommand.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "analysis/TextTree.h"
#include "cli/CommandHelp.h"

#include <optional>

namespace {

struct AnalyzeOptions {
    QString templatePath;
    bool ranges = false;
    QString configPath;
};

std::optional<AnalyzeOptions> ParseOptions(const QStringList &arguments)
{
    AnalyzeOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--template") && i + 1 < arguments.size())
            options.templatePath = arguments[++i];
        else if (argument == QLatin1String("--ranges"))
            options.ranges = true;
        else if (argument.startsWith(QLatin1String("--")) || !options.configPath.isEmpty())
            return std::nullopt;
        else
            options.configPath = argument;
    }
    if (options.configPath.isEmpty())
        return std::nullopt;
    return options;
}

QString Report(const TextTree &tree, const TextDocument &document, bool ranges)
{
    QStringList lines = tree.outline();
    lines << QStringLiteral("--");
    for (const StatRow &row : StatisticsRows())
        lines << QStringLiteral("%1\t%2\t%3").arg(row.Id).arg(ListField(row.Name)).arg(row.Count);
    if (ranges) {
        lines << QStringLiteral("--");
        for (const auto &h : document.highlights())
            lines << QStringLiteral("%1\t%2\t%3\t%4").arg(h.start).arg(h.length).arg(h.bold ? 1 : 0).arg(h.color);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

CliResult RunAnalyzeCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto options = ParseOptions(arguments);
    if (!options)
        return CliResult::usage(UsageError(QStringLiteral("analyze")));
    try {
        TextDocument document(ReadTextFile(options->configPath));
        const bool imported = !options->templatePath.isEmpty();
        ReadScriptTemplate(imported ? options->templatePath : DefaultScriptPath(programFolder));
        TextTree tree;
        RunAnalysis(document, tree, imported ? QStringLiteral("Import Script Template") : QStringLiteral("Default Mode"));
        return CliResult::success(Report(tree, document, options->ranges).toUtf8());
    } catch (const AnalysisError &e) {
        return CliResult::failure(e.message());
    }
}
