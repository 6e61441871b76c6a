#include "cli/RecordCommands.h"

#include "analysis/AnalysisError.h"
#include "analysis/TextFile.h"
#include "cli/CliMessages.h"
#include "cli/CommandHelp.h"
#include "cli/RecordArguments.h"
#include "confdb/DatabaseFolder.h"
#include "cli/ProgramFolder.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"
#include "confdb/RecordSummaries.h"

#include <QFile>

#include <optional>

namespace {

// Parses and, as the program does at start-up, makes sure the default database exists.
std::optional<RecordArguments> Prepare(const QStringList &arguments, const QString &programFolder,
                                       const QStringList &acceptedOptions, qsizetype positionalCount)
{
    auto parsed = ParseRecordArguments(arguments, programFolder, acceptedOptions);
    if (!parsed || parsed->positionals.size() != positionalCount)
        return std::nullopt;
    PrepareProgramFolder(parsed->folder);
    return parsed;
}

// The dialog's message for a failure, or the script's own for a silent one.
CliResult DatabaseFailure(const std::optional<QString> &message, const QString &databaseName,
                             const QString &detail)
{
    return CliResult::failure(message.value_or(UnusableDatabaseMessage(databaseName, detail)));
}

QByteArray Lines(const QStringList &lines)
{
    QByteArray output;
    for (const QString &line : lines)
        output += line.toUtf8() + '\n';
    return output;
}

// The rows read, with the message when the list could not be read whole.
CliResult RecordList(const QStringList &rows, const DbStatus &status, const QString &databaseName)
{
    const RecordNamesResult listing{status, {}};
    if (status.outcome == DbOutcome::StepFailed)
        return {1, Lines(rows), *RecordListMessage(listing)};
    if (!status.done())
        return DatabaseFailure(RecordListMessage(listing), databaseName, status.detail);
    return CliResult::success(Lines(rows));
}

} // namespace

CliResult RunDatabasesCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {}, 0);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("databases")));
    return CliResult::success(Lines(ListConfigDatabases(parsed->folder)));
}

CliResult RunRecordsCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {QStringLiteral("--long")}, 1);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("records")));
    const QString &database = parsed->positionals[0];
    QStringList rows;
    if (parsed->longListing) {
        const RecordSummariesResult result = ListRecordSummaries(parsed->folder, database);
        for (const RecordSummary &record : result.records)
            rows.append(QString::number(record.id) + QLatin1Char('\t') + ListField(QString::fromUtf8(record.name)) +
                        QLatin1Char('\t') + QString::number(record.textBytes));
        return RecordList(rows, result.status, database);
    }
    const RecordNamesResult result = ListRecordNames(parsed->folder, database);
    for (const QByteArray &name : result.names)
        rows.append(ListField(QString::fromUtf8(name)));
    return RecordList(rows, result.status, database);
}

CliResult RunShowCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {QStringLiteral("--picture")}, 2);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("show")));
    const QString &database = parsed->positionals[0];
    const QString &record = parsed->positionals[1];
    const LoadResult result = LoadConfigRecord(parsed->folder, database, record.toUtf8());
    if (!result.status.done())
        return DatabaseFailure(LoadMessage(result, record), database, result.status.detail);
    if (!result.record)
        return CliResult::failure(MissingRecordMessage(database, record));
    if (!parsed->picture.isEmpty() && !result.record->picture.isEmpty()) {
        QFile picture(parsed->picture);
        if (!picture.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            picture.write(result.record->picture) != result.record->picture.size() || !picture.flush())
            return CliResult::failure(
                QStringLiteral("Cannot write file \"%1\". %2").arg(parsed->picture, picture.errorString()));
    }
    return CliResult::success(result.record->text);
}

CliResult RunSaveCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {QStringLiteral("--picture")}, 2);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("save")));
    const QString &name = parsed->positionals[0];
    QString text;
    try {
        text = ReadTextFile(parsed->positionals[1]);
    } catch (const AnalysisError &e) {
        return CliResult::failure(e.message());
    }
    const SaveResult result = SaveConfigRecord(parsed->folder, name.toUtf8(), text.toUtf8(), parsed->picture);
    const std::optional<QString> message = SaveMessage(result, name);
    if (result.outcome == SaveOutcome::Saved)
        return CliResult::success(message->toUtf8() + '\n');
    return DatabaseFailure(message, DefaultDatabaseName, result.detail);
}

CliResult RunDeleteCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {}, 2);
    if (!parsed)
        return CliResult::usage(UsageError(QStringLiteral("delete")));
    const QString &database = parsed->positionals[0];
    const QString &record = parsed->positionals[1];
    const DeleteResult result = DeleteConfigRecords(parsed->folder, database, record.toUtf8());
    const std::optional<QString> message = DeleteMessage(result, record);
    if (!result.status.done())
        return DatabaseFailure(message, database, result.status.detail);
    if (result.deletedRows == 0)
        return CliResult::failure(MissingRecordMessage(database, record));
    return CliResult::success(message->toUtf8() + '\n');
}
