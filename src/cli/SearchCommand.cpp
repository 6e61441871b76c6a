/*
 * Searches the named databases for a keyword and gives the hits as tab-separated lines or as JSON.
 * The arguments are checked one after another, and the first problem ends the command with a usage
 * result before the folder is prepared or a database searched. The same rows then feed either
 * printer, and the way the search ended decides the exit status together with whether there were
 * rows.
 */
#include "cli/SearchCommand.h"

#include "cli/CommandHelp.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramFolder.h"
#include "cli/RecordArguments.h"
#include "cli/RecordCommands.h"
#include "search/SearchDatabases.h"
#include "search/SearchMessages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>

namespace {

// Given only when the search ended without a notice and found nothing, so a script can tell that
// from trouble.
constexpr int NoHitsStatus = 1;
constexpr int TroubleStatus = 2;

// Stored text is printed as UTF-8 even when a device sent other bytes.
QByteArray Field(const QString &text)
{
    return ListField(text).toUtf8();
}

QByteArray Field(const QByteArray &stored)
{
    return Field(QString::fromUtf8(stored));
}

// Database<TAB>Record<TAB>Line<TAB>Brief
QByteArray Rows(const QList<SRTable> &rows)
{
    QByteArray output;
    for (const SRTable &row : rows)
        output += Field(row.Database) + '\t' + Field(row.Record) + '\t' + QByteArray::number(row.Line) + '\t' +
                  Field(row.Brief) + '\n';
    return output;
}

QByteArray JsonRows(const QList<SRTable> &rows)
{
    QJsonArray hits;
    for (const SRTable &row : rows)
        hits.append(QJsonObject{{QStringLiteral("database"), row.Database},
                                {QStringLiteral("record"), JsonText(row.Record)},
                                {QStringLiteral("line"), row.Line},
                                {QStringLiteral("text"), JsonText(row.Brief)}});
    return JsonOutput(hits);
}

std::optional<int> MaxResults(const QString &given)
{
    // Only a null string means the default. An empty one fails toInt and is refused like "ten",
    // "-1" or "3000000000", which overflows int, while "0" is passed on as 0.
    if (given.isNull())
        return MaxSearchResults;
    bool isNumber = false;
    const int max = given.toInt(&isNumber);
    return isNumber && max >= 0 ? std::optional(max) : std::nullopt;
}

} // namespace

CliResult RunSearchCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("search");
    const auto parsed = ParseRecordArguments(
        arguments, programFolder,
        {QStringLiteral("--case-sensitive"), QStringLiteral("--max"), QStringLiteral("--format")});
    if (!parsed)
        return CliResult::usage(UsageError(command, parsed.problem()));
    // At least a keyword and one database; this is what lets positionals[0] be read below without
    // a check of its own.
    if (const QString problem = PositionalProblem(parsed->positionals, 2, std::numeric_limits<qsizetype>::max());
        !problem.isEmpty())
        return CliResult::usage(UsageError(command, problem));
    const auto format = ParseOutputFormat(parsed->format);
    if (!format)
        return CliResult::usage(UsageError(command, UnknownFormatProblem(parsed->format)));
    const auto max = MaxResults(parsed->max);
    if (!max)
        return CliResult::usage(
            UsageError(command, QStringLiteral("--max needs a count, not \"%1\"").arg(parsed->max)));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(NoProgramFolderMessage(parsed->folder));
    PrepareProgramFolder(parsed->folder);
    const SearchRequest request{parsed->positionals.mid(1), parsed->positionals[0].toUtf8(), parsed->caseSensitive,
                                *max};
    const SearchResult result = SearchDatabases(parsed->folder, request);
    const QByteArray output = *format == OutputFormat::Json ? JsonRows(result.rows) : Rows(result.rows);
    // Looked at before the empty case: a search stopped at a database gives 2 along with the rows
    // it has, and any other notice gives 0 even without rows.
    if (const auto notice = SearchEndNotice(result))
        return {result.end == SearchEnd::StoppedAtDatabase ? TroubleStatus : 0, output, *notice};
    if (result.rows.isEmpty())
        return {NoHitsStatus, output, NoSearchResultsMessage()};
    return CliResult::success(output);
}
