#include "cli/SearchCommand.h"

#include "cli/CommandHelp.h"
#include "cli/RecordArguments.h"
#include "cli/ProgramFolder.h"
#include "search/SearchDatabases.h"
#include "search/SearchMessages.h"

namespace {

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

} // namespace

CliResult RunSearchCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(arguments, programFolder, {QStringLiteral("--case-sensitive")});
    if (!parsed || parsed->positionals.size() < 2)
        return CliResult::usage(UsageError(QStringLiteral("search")));
    PrepareProgramFolder(parsed->folder);
    const SearchRequest request{parsed->positionals.mid(1), parsed->positionals[0].toUtf8(), parsed->caseSensitive};
    const SearchResult result = SearchDatabases(parsed->folder, request);
    QStringList messages;
    if (result.rows.isEmpty())
        messages.append(NoSearchResultsMessage());
    if (const auto notice = SearchEndNotice(result))
        messages.append(*notice);
    const bool failed = result.rows.isEmpty() || result.end == SearchEnd::StoppedAtDatabase;
    return {failed ? 1 : 0, Rows(result.rows), messages.join(QLatin1Char('\n'))};
}
