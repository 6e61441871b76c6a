#include "cli/DiffCommand.h"

#include "changes/CompareConfigurations.h"
#include "changes/UnifiedDiff.h"
#include "changes/VolatileLines.h"
#include "cli/CliMessages.h"
#include "cli/CommandHelp.h"
#include "cli/RecordArguments.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"


#include <optional>
#include <stdexcept>

namespace {

constexpr int DefaultContextLines = 3;

struct RecordReference {
    QString database;
    QString record;

    QByteArray label() const { return database.toUtf8() + '/' + record.toUtf8(); }
};

struct DiffRequest {
    RecordReference before;
    RecordReference after;
    int contextLines = DefaultContextLines;
};

// DB RECORD RECORD2 compares within one database, DB RECORD DB2 RECORD2 across two.
std::optional<DiffRequest> Request(const RecordArguments &parsed)
{
    const QStringList &names = parsed.positionals;
    if (names.size() != 3 && names.size() != 4)
        return std::nullopt;
    DiffRequest request{{names[0], names[1]}, {names.size() == 4 ? names[2] : names[0], names.last()}};
    if (!parsed.context.isNull()) {
        bool isNumber = false;
        request.contextLines = parsed.context.toInt(&isNumber);
        if (!isNumber || request.contextLines < 0)
            return std::nullopt;
    }
    return request;
}

struct RecordText {
    QByteArray text;
    QString problem;  // empty when the text was read
};

// Reading only: a database that is not there stays so.
RecordText LoadRecordText(const QString &folder, const RecordReference &reference)
{
    const LoadResult result = LoadConfigRecord(folder, reference.database, reference.record.toUtf8());
    switch (result.status.outcome) {
    case DbOutcome::Done:
        if (result.record)
            return {result.record->text, {}};
        return {{}, MissingRecordMessage(reference.database, reference.record)};
    case DbOutcome::StepFailed:
        return {{}, *LoadMessage(result, reference.record)};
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
    if (parsed.allLines)
        return {};
    return VolatileLines::FromFile(DiffIgnoreFilePath(parsed.folder, executableFolder));
}

} // namespace

CliResult RunDiffCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(arguments, programFolder,
                                             {QStringLiteral("--context"), QStringLiteral("--all-lines")});
    const auto request = parsed ? Request(*parsed) : std::nullopt;
    if (!request)
        return CliResult::usage(UsageError(QStringLiteral("diff")));
    try {
        const VolatileLines volatileLines = VolatileLinesFor(*parsed, programFolder);
        const RecordText before = LoadRecordText(parsed->folder, request->before);
        if (!before.problem.isEmpty())
            return CliResult::trouble(before.problem);
        const RecordText after = LoadRecordText(parsed->folder, request->after);
        if (!after.problem.isEmpty())
            return CliResult::trouble(after.problem);
        const ConfigDiff diff = CompareConfigurations(before.text, after.text, volatileLines, request->contextLines);
        if (diff.identical())
            return CliResult::success({});
        return {1, RenderUnifiedDiff(diff, request->before.label(), request->after.label()), {}};
    } catch (const std::runtime_error &e) {
        // A bad line of the ignore file, or the diff library failing.
        return CliResult::trouble(QString::fromUtf8(e.what()));
    }
}
