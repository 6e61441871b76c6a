/*
 * Compares two stored configuration records and answers with a unified diff or with counts of it.
 * Parsed arguments become a DiffRequest naming both records, which are then loaded as text,
 * compared with the volatile lines in hand and rendered. Each stage hands back either its value or
 * a problem text, and the first problem ends the run before the next stage starts. The exit status
 * comes from the comparison itself, so it is the same with and without --stat.
 */
#include "cli/DiffCommand.h"

#include "changes/CompareConfigurations.h"
#include "changes/UnifiedDiff.h"
#include "changes/VolatileLines.h"
#include "cli/CliMessages.h"
#include "cli/CommandHelp.h"
#include "cli/OutputFormat.h"
#include "cli/RecordArguments.h"
#include "cli/RecordCommands.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"
#include "confdb/RecordSummaries.h"

#include <QFileInfo>
#include <QJsonObject>

#include <optional>
#include <stdexcept>
#include <variant>

namespace {

constexpr int DefaultContextLines = 3;

// A record is named either by its name or by its id. With an id, record stays empty, so text for
// people or for labels has to come from shown() or label().
struct RecordReference {
    QString database;
    QString record;
    std::optional<qint64> id;

    QString shown() const { return id ? QStringLiteral("with id %1").arg(*id) : record; }
    // Heads one side of the diff: record r1 in database main gives "main/r1", id 12 gives
    // "main/#12".
    QByteArray label() const
    {
        return database.toUtf8() + '/' + (id ? '#' + QByteArray::number(*id) : record.toUtf8());
    }
};

struct DiffRequest {
    RecordReference before;
    RecordReference after;
    int contextLines = DefaultContextLines;
    OutputFormat format = OutputFormat::Text;
};

// DB RECORD RECORD2 compares within one database, DB RECORD DB2 RECORD2 across
// two; with two --id, DB [DB2] alone. Otherwise the problem.
std::variant<DiffRequest, QString> Request(const RecordArguments &parsed)
{
    const QStringList &names = parsed.positionals;
    DiffRequest request;
    if (parsed.ids.isEmpty()) {
        // This check has to come before the indexing below, which relies on three or four names
        // being there.
        if (const QString problem = PositionalProblem(names, 3, 4); !problem.isEmpty())
            return problem;
        request.before = {names[0], names[1], std::nullopt};
        // Names A r1 r2 compare A/r1 with A/r2, while A r1 B r2 compare A/r1 with B/r2.
        request.after = {names.size() == 4 ? names[2] : names[0], names.last(), std::nullopt};
    } else {
        // A single --id is refused, as the other record would have neither name nor id.
        if (parsed.ids.size() != 2)
            return QStringLiteral("--id is given twice, for each record, or not at all");
        if (const QString problem = PositionalProblem(names, 1, 2); !problem.isEmpty())
            return problem;
        const auto before = ParseRecordId(parsed.ids[0]);
        const auto after = ParseRecordId(parsed.ids[1]);
        // If the first id parsed, the second must be the bad one, so the message quotes ids[1]; if
        // both are bad it quotes the first.
        if (!before || !after)
            return QStringLiteral("--id needs a record id, not \"%1\"").arg(parsed.ids[before ? 1 : 0]);
        request.before = {names[0], {}, before};
        // With a single database, last() is also names[0], so both ids are looked up there.
        request.after = {names.last(), {}, after};
    }
    // Null means the option was not given and the default stays. An empty but non-null value goes
    // on to toInt, which fails on it and so reports the problem.
    if (!parsed.context.isNull()) {
        bool isNumber = false;
        request.contextLines = parsed.context.toInt(&isNumber);
        // "-1" converts but is refused as negative; "abc" and a number too large for int fail in
        // the conversion.
        if (!isNumber || request.contextLines < 0)
            return QStringLiteral("--context needs a count of lines, not \"%1\"").arg(parsed.context);
    }
    const auto format = ParseOutputFormat(parsed.format);
    if (!format)
        return UnknownFormatProblem(parsed.format);
    // Text is let through without --stat because the diff itself is text; the other formats only
    // exist for the counts.
    if (*format != OutputFormat::Text && !parsed.stat)
        return QStringLiteral("--format is for --stat");
    request.format = *format;
    return request;
}

// Callers must test problem, not text: a record that was read may itself be empty.
struct RecordText {
    QByteArray text;
    QString problem;  // empty when the text was read
};

// Reading only: a database that is not there stays so.
RecordText LoadRecordText(const QString &folder, const RecordReference &reference)
{
    // This tests whether an id is present, not its value, so an id of 0 still selects the lookup
    // by id.
    const LoadResult result = reference.id ? LoadConfigRecordById(folder, reference.database, *reference.id)
                                           : LoadConfigRecord(folder, reference.database, reference.record.toUtf8());
    // Done only means that the lookup ran, so a record that was not found is told apart inside
    // that case. Open and statement failures leave the switch for the shared message about the
    // database, which carries the status detail.
    switch (result.status.outcome) {
    case DbOutcome::Done:
        if (result.record)
            return {result.record->text, {}};
        return {{}, MissingRecordMessage(reference.database, reference.shown())};
    case DbOutcome::StepFailed:
        return {{}, *LoadMessage(result, reference.shown())};
    case DbOutcome::OpenFailed:
    case DbOutcome::StatementFailed:
        break;
    }
    return {{}, UnusableDatabaseMessage(reference.database, result.status.detail)};
}

// None for --all-lines. The program folder's own list, or the one shipped beside
// the executable for a folder that holds databases only. Throws VolatileLinesError.
VolatileLines VolatileLinesFor(const RecordArguments &parsed, const QString &executableFolder)
{
    // Returning before the file is touched means that a faulty ignore file cannot stop an
    // --all-lines run.
    if (parsed.allLines)
        return {};
    return VolatileLines::FromFile(DiffIgnoreFilePath(parsed.folder, executableFolder));
}

// Counts of the difference: for people, a row, or JSON.
QByteArray Stat(const ConfigDiff &diff, const DiffRequest &request)
{
    const QString first = QString::fromUtf8(request.before.label());
    const QString second = QString::fromUtf8(request.after.label());
    const int hunks = static_cast<int>(diff.hunks.size());
    switch (request.format) {
    case OutputFormat::Json:
        return JsonOutput(QJsonObject{{QStringLiteral("first"), first},
                                      {QStringLiteral("second"), second},
                                      {QStringLiteral("added"), diff.added},
                                      {QStringLiteral("removed"), diff.removed},
                                      {QStringLiteral("hunks"), hunks}});
    case OutputFormat::Tsv:
        // Both labels go into one arg() call, which fills its places in a single pass. Chained
        // calls would search the first label too, and a record name holding "%5" would be
        // overwritten by the second.
        return QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
            .arg(diff.added)
            .arg(diff.removed)
            .arg(hunks)
            .arg(ListField(first), ListField(second))
            .toUtf8();
    case OutputFormat::Text:
        break;
    }
    return QStringLiteral("%1 lines added, %2 lines removed, in %3 hunks\n")
        .arg(diff.added)
        .arg(diff.removed)
        .arg(hunks)
        .toUtf8();
}

} // namespace

CliResult RunDiffCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("diff");
    const auto parsed = ParseRecordArguments(arguments, programFolder,
                                             {QStringLiteral("--context"), QStringLiteral("--all-lines"),
                                              QStringLiteral("--id"), QStringLiteral("--stat"),
                                              QStringLiteral("--format")});
    if (!parsed)
        return CliResult::usage(UsageError(command, parsed.problem()));
    const auto requested = Request(*parsed);
    if (const auto *problem = std::get_if<QString>(&requested))
        return CliResult::usage(UsageError(command, *problem));
    // Points into requested, which must stay alive and unchanged until the result is built.
    const auto request = &std::get<DiffRequest>(requested);
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(NoProgramFolderMessage(parsed->folder));
    try {
        // Loaded ahead of the records, so a bad ignore file is reported before any database is
        // read.
        const VolatileLines volatileLines = VolatileLinesFor(*parsed, programFolder);
        const RecordText before = LoadRecordText(parsed->folder, request->before);
        if (!before.problem.isEmpty())
            return CliResult::trouble(before.problem);
        const RecordText after = LoadRecordText(parsed->folder, request->after);
        if (!after.problem.isEmpty())
            return CliResult::trouble(after.problem);
        // The order of the texts decides the direction: lines only in the second record count as
        // added.
        const ConfigDiff diff = CompareConfigurations(before.text, after.text, volatileLines, request->contextLines);
        // Taken from the comparison before any rendering, so scripts can rely on the status
        // whichever output they ask for.
        const int status = diff.identical() ? 0 : 1;
        if (parsed->stat)
            return {status, Stat(diff, *request), {}};
        return {status, RenderUnifiedDiff(PatchableDiff(diff, before.text), request->before.label(),
                                          request->after.label()),
                {}};
    } catch (const std::runtime_error &e) {
        // A bad line of the ignore file, or the diff library failing.
        return CliResult::trouble(QString::fromUtf8(e.what()));
    }
}
