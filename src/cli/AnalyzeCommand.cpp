/*
 * Carries out the analyze subcommand, from its arguments to a CliResult. Usage problems return
 * before either file is opened; then the configuration and the template are read and decoded, the
 * rules run over the document once, and one Analysis holds all that run found. The text, tsv and
 * json writers only read that Analysis and the document, so the format cannot change the findings.
 * Files that cannot be read and template errors travel as AnalysisError to the one catch in
 * RunAnalyzeCommand.
 */
#include "cli/AnalyzeCommand.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "analysis/TextTree.h"
#include "cli/CommandHelp.h"
#include "cli/InputFiles.h"
#include "cli/OutputFormat.h"
#include "cli/RecordArguments.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

// Shares the value of a usage error, so a script can tell a template without rules from an
// unreadable file, which is status 1.
constexpr int NoRuleStatus = 2;

// One match of a rule in a line: what --format tsv and json list, uncut.
struct Match {
    QString rule;
    int line;         // from 1, as the pane counts lines
    qsizetype column; // of the rule's name, from 1; 0 when the expression alone matched
    // In characters, like the column; 0 together with column 0.
    qsizetype length;
};

// Everything one run yields. The entries of `uncollected` have no rule index of their own: they
// match the tree's depth-1 nodes by position alone.
struct Analysis {
    AnalysisResult result;
    TextTree tree;
    std::vector<Match> matches;
    std::vector<int> uncollected;  // per node of depth 1 in order: matching lines the tree does not list
};

// The window's run, with every match and the lines cut from each rule's list kept aside.
Analysis Analyse(const KeywordRules &rules, TextDocument &document, const QString &modeCaption)
{
    Analysis analysis;
    const std::vector<Keyword> &table = rules.KeywordTable();
    // The callback gets lines and columns counted from 0, so both are raised by one; a column of
    // -1 thus becomes the 0 that marks a match without the rule's name.
    analysis.result = ApplyKeywords(rules, document, LineSelection::Prefiltered,
                                    [&](int rule, int line, qsizetype column, qsizetype length) {
                                        analysis.matches.push_back(
                                            {table[static_cast<std::size_t>(rule)].Name, line + 1, column + 1, length});
                                    });
    FillDocumentTree(document, analysis.result, analysis.tree, modeCaption);
    // A rule without matches gets no entry, since Outline steps through these entries once per
    // depth-1 node. With the limit of 1000 lines the help text gives, a Duplicate rule of 1200
    // matches leaves 200 and one of 300 leaves 0.
    for (std::size_t k = 0; k < table.size(); ++k) {
        const int32_t count = analysis.result.Matches[k].MatchCount;
        if (count > 0)
            analysis.uncollected.push_back(table[k].Duplicate ? std::max(0, count - Keyword::MaxDuplicateLines) : 0);
    }
    return analysis;
}

// The tree as the window shows it, a rule's list ending in "… N more lines" when it was cut.
QStringList Outline(const Analysis &analysis)
{
    const QStringList lines = analysis.tree.outline();
    const auto &nodes = analysis.tree.nodes();
    QStringList outline;
    // Stays -1 until the first depth-1 node, so nothing is marked ahead of the first rule.
    int rule = -1;
    // Closes the list of the rule at hand. Four blanks put the note at depth 2, level with the
    // lines it counts.
    const auto markCut = [&] {
        if (rule >= 0 && analysis.uncollected[static_cast<size_t>(rule)] > 0)
            outline << QStringLiteral("    … %1 more lines").arg(analysis.uncollected[static_cast<size_t>(rule)]);
    };
    for (size_t n = 0; n < nodes.size(); ++n) {
        // A new depth-1 node ends the list before it, so the note has to go out before `rule`
        // moves on. With cuts of 0 and 200, the second node prints nothing for the first rule, and
        // the 200 waits for the call after the loop.
        if (nodes[n].depth <= 1) {
            markCut();
            rule += nodes[n].depth == 1 ? 1 : 0;
        }
        outline << lines[static_cast<qsizetype>(n)];
    }
    // No node follows the last rule's list to close it.
    markCut();
    return outline;
}

// The text format: the outline, then the statistics, then the highlights when asked for, with a
// line "--" between the parts so a script can split them.
QString Report(const Analysis &analysis, const TextDocument &document, bool ranges)
{
    QStringList lines = Outline(analysis);
    lines << QStringLiteral("--");
    for (const StatRow &row : analysis.result.StatisticsRows())
        lines << QStringLiteral("%1\t%2\t%3").arg(row.Id).arg(ListField(row.Name)).arg(row.Count);
    if (ranges) {
        lines << QStringLiteral("--");
        for (const auto &h : document.highlights())
            lines << QStringLiteral("%1\t%2\t%3\t%4").arg(h.start).arg(h.length).arg(h.bold ? 1 : 0).arg(h.color);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// One row per match in the order the run reported them; no match gives empty output, still with
// status 0. Taking one from `match.line` gives back the document's own line index.
QByteArray MatchRows(const Analysis &analysis, const TextDocument &document)
{
    QByteArray output;
    for (const Match &match : analysis.matches)
        output += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                      .arg(ListField(match.rule))
                      .arg(match.line)
                      .arg(match.column)
                      .arg(match.length)
                      .arg(ListField(document.line(match.line - 1)))
                      .toUtf8();
    return output;
}

// Names and lines go in without ListField, because JSON does its own escaping and a second one
// would change the values.
QByteArray JsonReport(const Analysis &analysis, const TextDocument &document)
{
    QJsonArray statistics;
    for (const StatRow &row : analysis.result.StatisticsRows())
        statistics.append(QJsonObject{{QStringLiteral("id"), row.Id},
                                      {QStringLiteral("keyword"), row.Name},
                                      {QStringLiteral("count"), row.Count}});
    QJsonArray matches;
    for (const Match &match : analysis.matches)
        matches.append(QJsonObject{{QStringLiteral("rule"), match.rule},
                                   {QStringLiteral("line"), match.line},
                                   {QStringLiteral("column"), match.column},
                                   {QStringLiteral("length"), match.length},
                                   {QStringLiteral("text"), document.line(match.line - 1)}});
    return JsonOutput(QJsonObject{{QStringLiteral("statistics"), statistics}, {QStringLiteral("matches"), matches}});
}

// Turns the problem text of a failed read into an exception, so both files share one way out.
QString ReadText(const QString &path)
{
    const InputFile file = ReadInputFile(path);
    if (!file.problem.isEmpty())
        throw AnalysisError(file.problem);
    return DecodeText(file.bytes);
}

} // namespace

CliResult RunAnalyzeCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("analyze");
    const auto parsed = ParseRecordArguments(
        arguments, programFolder,
        {QStringLiteral("--template"), QStringLiteral("--ranges"), QStringLiteral("--format")});
    if (!parsed)
        return CliResult::usage(UsageError(command, parsed.problem()));
    // Exactly one positional is let through, which the access to positionals[0] below relies on.
    if (const QString problem = PositionalProblem(parsed->positionals, 1, 1); !problem.isEmpty())
        return CliResult::usage(UsageError(command, problem));
    const auto format = ParseOutputFormat(parsed->format);
    if (!format)
        return CliResult::usage(UsageError(command, UnknownFormatProblem(parsed->format)));
    const QString &configPath = parsed->positionals[0];
    // The first read would use up the stream and leave nothing for the second.
    if (configPath == QLatin1String("-") && parsed->templatePath == QLatin1String("-"))
        return CliResult::usage(UsageError(command, QStringLiteral("standard input can be read once only")));
    try {
        TextDocument document(ReadText(configPath));
        // Decides both the template's path and the caption of the tree; an empty --template value
        // counts as none given.
        const bool imported = !parsed->templatePath.isEmpty();
        const QString templatePath = imported ? parsed->templatePath : DefaultScriptPath(parsed->folder);
        const KeywordRules rules = ReadScriptTemplateText(ReadText(templatePath));
        if (rules.KeywordCount() == 0)
            return {NoRuleStatus, {},
                    QStringLiteral("Template \"%1\" yields no rule: it needs a line \"[START]\" and rules after it "
                                   "(\"[IF KEYWORD = ...]\").")
                        .arg(ShownFileName(templatePath))};
        QString warning;
        // Rules left out do not fail the run: the warning goes out beside the findings, with
        // status 0.
        if (rules.DroppedKeywordCount() > 0)
            warning = QStringLiteral("warning: template \"%1\" has %2 rules past the %3th, which were left out.")
                          .arg(ShownFileName(templatePath))
                          .arg(rules.DroppedKeywordCount())
                          .arg(KeywordCapacity);
        const Analysis analysis =
            Analyse(rules, document, imported ? QStringLiteral("Import Script Template") : QStringLiteral("Default Mode"));
        switch (*format) {
        case OutputFormat::Tsv:
            return {0, MatchRows(analysis, document), warning};
        case OutputFormat::Json:
            return {0, JsonReport(analysis, document), warning};
        case OutputFormat::Text:
            break;
        }
        return {0, Report(analysis, document, parsed->ranges).toUtf8(), warning};
    } catch (const AnalysisError &e) {
        return CliResult::failure(e.message());
    }
}
