#include "cli/RecordCommands.h"

#include "analysis/AnalysisError.h"
#include "analysis/TextFile.h"
#include "cli/RecordArguments.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"

#include <QFile>

#include <optional>

namespace {

const QString DatabasesUsage = QStringLiteral("usage: tessaly-cli databases [--folder DIR]");
const QString RecordsUsage = QStringLiteral("usage: tessaly-cli records [--folder DIR] DB");
const QString ShowUsage = QStringLiteral("usage: tessaly-cli show [--folder DIR] [--picture FILE] DB RECORD");
const QString SaveUsage = QStringLiteral("usage: tessaly-cli save [--folder DIR] [--picture FILE] NAME CONFIG");
const QString DeleteUsage = QStringLiteral("usage: tessaly-cli delete [--folder DIR] DB RECORD");

// Parses and, as the program does at start-up, makes sure the default database exists.
std::optional<RecordArguments> Prepare(const QStringList &arguments, const QString &programFolder,
                                       const QStringList &acceptedOptions, qsizetype positionalCount)
{
    auto parsed = ParseRecordArguments(arguments, programFolder, acceptedOptions);
    if (!parsed || parsed->positionals.size() != positionalCount)
        return std::nullopt;
    EnsureDefaultDatabase(parsed->folder);
    return parsed;
}

// The dialogs pass over a statement that cannot be prepared in silence; a script is told.
QString UnusableDatabaseMessage(const QString &databaseName, const QString &detail)
{
    return QStringLiteral("Configuration database ") + databaseName + QStringLiteral(" can not be used! ") + detail;
}

QString MissingRecordMessage(const QString &databaseName, const QString &recordName)
{
    return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" is not in database ") +
           databaseName + QLatin1Char('!');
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

} // namespace

CliResult RunDatabasesCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {}, 0);
    if (!parsed)
        return CliResult::usage(DatabasesUsage);
    return CliResult::success(Lines(ListConfigDatabases(parsed->folder)));
}

CliResult RunRecordsCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {}, 1);
    if (!parsed)
        return CliResult::usage(RecordsUsage);
    const QString &database = parsed->positionals[0];
    const RecordNamesResult result = ListRecordNames(parsed->folder, database);
    QStringList names;
    for (const QByteArray &name : result.names)
        names.append(QString::fromUtf8(name));
    if (result.status.outcome == DbOutcome::StepFailed)
        return {1, Lines(names), *RecordListMessage(result)};
    if (!result.status.done())
        return DatabaseFailure(RecordListMessage(result), database, result.status.detail);
    return CliResult::success(Lines(names));
}

CliResult RunShowCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = Prepare(arguments, programFolder, {QStringLiteral("--picture")}, 2);
    if (!parsed)
        return CliResult::usage(ShowUsage);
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
        return CliResult::usage(SaveUsage);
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
        return CliResult::usage(DeleteUsage);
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
