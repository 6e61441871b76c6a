/*
 * Carries out the record subcommands: listing databases and records, and showing, saving and
 * deleting one record. Each command first goes through Prepare, which yields either parsed
 * arguments or a finished usage error that is returned as it is. Commands on one record add
 * ChooseRecord, which settles whether the record is meant by id or by name. The database functions
 * then report a status, which becomes a message and an exit status: 0 for success, 1 for failure,
 * 2 for wrong usage.
 */
#include "cli/RecordCommands.h"

#include "analysis/TextFile.h"
#include "cli/CliMessages.h"
#include "cli/CommandHelp.h"
#include "cli/InputFiles.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramFolder.h"
#include "cli/RecordArguments.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/NamedSave.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"
#include "confdb/RecordSummaries.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>

#include <algorithm>
#include <variant>

namespace {

// The arguments, or the usage error that refuses them.
using Prepared = std::variant<RecordArguments, CliResult>;

// Parses and, as the program does at start-up, makes sure the default database
// exists; a program folder that is not there is a mistake, not a place to make.
Prepared Prepare(const QString &command, const QStringList &arguments, const QString &programFolder,
                 const QStringList &acceptedOptions, qsizetype least, qsizetype most)
{
    // The checks run from the cheapest to those that look at the disk, and PrepareProgramFolder
    // comes last because it may create a file. A command refused by one of these checks leaves the
    // folder as it was.
    const ParsedArguments parsed = ParseRecordArguments(arguments, programFolder, acceptedOptions);
    if (!parsed)
        return CliResult::usage(UsageError(command, parsed.problem()));
    const QString problem = PositionalProblem(parsed->positionals, least, most);
    if (!problem.isEmpty())
        return CliResult::usage(UsageError(command, problem));
    // This runs for commands without --format too: their format stays null, which parses as Text.
    // After it, callers may dereference ParseOutputFormat without a test.
    if (!ParseOutputFormat(parsed->format))
        return CliResult::usage(UsageError(command, UnknownFormatProblem(parsed->format)));
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(NoProgramFolderMessage(parsed->folder));
    PrepareProgramFolder(parsed->folder);
    return *parsed;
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
CliResult RecordList(const QByteArray &output, const DbStatus &status, const QString &databaseName)
{
    // The message depends on the status alone here, so a names result with no names in it serves
    // the long listing as well.
    const RecordNamesResult listing{status, {}};
    // A read that broke off midway still prints the rows it got, with status 1 and the message
    // beside them. Any other failure prints no rows.
    if (status.outcome == DbOutcome::StepFailed)
        return {1, output, *RecordListMessage(listing)};
    if (!status.done())
        return DatabaseFailure(RecordListMessage(listing), databaseName, status.detail);
    return CliResult::success(output);
}

// One record named by "--id N" or by its name.
struct RecordChoice {
    // When set, the id decides and the name is empty; otherwise the name is used, even if it is
    // empty.
    std::optional<qint64> id;
    QString name;

    // Worded to fit into a message where a name would stand, for example "with id 7".
    QString shown() const { return id ? QStringLiteral("with id %1").arg(*id) : name; }
};

// DB RECORD, or --id N DB.
std::variant<RecordChoice, CliResult> ChooseRecord(const QString &command, const RecordArguments &parsed)
{
    // With --id the database is the only positional, since the id replaces the record name: "--id
    // 7 DB" has one, "DB RECORD" has two.
    const qsizetype names = parsed.ids.isEmpty() ? 2 : 1;
    // The parser collects every --id, so a second one has to be refused here instead of being
    // silently dropped.
    if (parsed.ids.size() > 1)
        return CliResult::usage(UsageError(command, QStringLiteral("option \"--id\" given twice")));
    if (const QString problem = PositionalProblem(parsed.positionals, names, names); !problem.isEmpty())
        return CliResult::usage(UsageError(command, problem));
    if (parsed.ids.isEmpty())
        return RecordChoice{std::nullopt, parsed.positionals[1]};
    const auto id = ParseRecordId(parsed.ids.first());
    if (!id)
        return CliResult::usage(
            UsageError(command, QStringLiteral("--id needs a record id, not \"%1\"").arg(parsed.ids.first())));
    return RecordChoice{id, {}};
}

// Holds copies of the arguments and the choice, so it does not depend on the variants it was taken
// from.
struct ChosenRecord {
    RecordArguments arguments;
    RecordChoice choice;
};

// Prepare, then ChooseRecord: the arguments of a command on one record.
std::variant<ChosenRecord, CliResult> PrepareRecordCommand(const QString &command, const QStringList &arguments,
                                                          const QString &programFolder,
                                                          const QStringList &acceptedOptions)
{
    // One or two positionals pass at this point because the exact number depends on --id.
    // ChooseRecord narrows it, and only after that may positionals[1] be read.
    const Prepared prepared = Prepare(command, arguments, programFolder, acceptedOptions, 1, 2);
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    const auto &parsed = std::get<RecordArguments>(prepared);
    const auto chosen = ChooseRecord(command, parsed);
    if (const auto *refused = std::get_if<CliResult>(&chosen))
        return *refused;
    return ChosenRecord{parsed, std::get<RecordChoice>(chosen)};
}

QString MissingRecord(const QString &database, const RecordChoice &choice)
{
    return MissingRecordMessage(database, choice.shown());
}

// Byte offset in the file of its first NUL, or none. A NUL would end the stored text.
std::optional<qsizetype> FirstNulOffset(const QByteArray &bytes, const QString &text)
{
    // The search is made in the decoded text because UTF-16 bytes are full of zeros that are not
    // NUL characters: "a" is 61 00 in little-endian order.
    const qsizetype character = text.indexOf(QChar(u'\0'));
    if (character < 0)
        return std::nullopt;
    const auto bom = QStringConverter::encodingForData(bytes);
    if (!bom)
        return bytes.indexOf('\0');  // UTF-8 and Latin-1 have no other zero byte
    // The text before the NUL is encoded again with its byte order mark, and the length is the
    // offset. In a UTF-16 file with "ab" before the NUL that is 2 + 4 = 6.
    QStringEncoder encoder(*bom, QStringConverter::Flag::WriteBom);
    return static_cast<QByteArray>(encoder.encode(text.left(character))).size();
}

} // namespace

QString NoProgramFolderMessage(const QString &folder)
{
    return QStringLiteral("%1: no such program folder").arg(ShownFileName(folder));
}

CliResult RunDatabasesCommand(const QStringList &arguments, const QString &programFolder)
{
    const Prepared prepared = Prepare(QStringLiteral("databases"), arguments, programFolder,
                                      {QStringLiteral("--format")}, 0, 0);
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    const auto &parsed = std::get<RecordArguments>(prepared);
    QStringList names = ListConfigDatabases(parsed.folder);
    // Sorted before ListField changes the names, so the order is that of the real names and the
    // same in each format.
    std::sort(names.begin(), names.end());
    // JSON gets the names as they are, because the JSON writer does its own escaping. Text and tsv
    // share the ListField lines below.
    if (*ParseOutputFormat(parsed.format) == OutputFormat::Json)
        return CliResult::success(JsonOutput(QJsonArray::fromStringList(names)));
    std::transform(names.begin(), names.end(), names.begin(), ListField);
    return CliResult::success(Lines(names));
}

CliResult RunRecordsCommand(const QStringList &arguments, const QString &programFolder)
{
    const Prepared prepared = Prepare(QStringLiteral("records"), arguments, programFolder,
                                      {QStringLiteral("--long"), QStringLiteral("--format")}, 1, 1);
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    const auto &parsed = std::get<RecordArguments>(prepared);
    const QString &database = parsed.positionals[0];
    const OutputFormat format = *ParseOutputFormat(parsed.format);
    // Tab-separated output is the same as --long, and JSON carries the same three values. Only
    // plain text without --long takes the shorter path that reads names alone.
    if (parsed.longListing || format != OutputFormat::Text) {
        const RecordSummariesResult result = ListRecordSummaries(parsed.folder, database);
        // The format is tested before the rows are built, so --long has no effect on JSON. After a
        // broken read the array is still closed properly and holds the records read so far.
        if (format == OutputFormat::Json) {
            QJsonArray records;
            for (const RecordSummary &record : result.records)
                records.append(QJsonObject{{QStringLiteral("id"), record.id},
                                           {QStringLiteral("name"), JsonText(record.name)},
                                           {QStringLiteral("bytes"), record.textBytes}});
            return RecordList(JsonOutput(records), result.status, database);
        }
        QStringList rows;
        // Columns are id, name and text size in bytes. The name goes through ListField, the
        // numbers need no escaping.
        for (const RecordSummary &record : result.records)
            rows.append(QString::number(record.id) + QLatin1Char('\t') + ListField(QString::fromUtf8(record.name)) +
                        QLatin1Char('\t') + QString::number(record.textBytes));
        return RecordList(Lines(rows), result.status, database);
    }
    const RecordNamesResult result = ListRecordNames(parsed.folder, database);
    QStringList rows;
    for (const QByteArray &name : result.names)
        rows.append(ListField(QString::fromUtf8(name)));
    return RecordList(Lines(rows), result.status, database);
}

CliResult RunShowCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("show");
    const auto prepared = PrepareRecordCommand(command, arguments, programFolder, {QStringLiteral("--picture"), QStringLiteral("--id")});
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    // These names refer into `prepared`, which therefore has to live until the function returns.
    const auto &[parsed, choice] = std::get<ChosenRecord>(prepared);
    const QString &database = parsed.positionals[0];
    // The name is looked up by its UTF-8 bytes, the same form in which RunSaveCommand hands it
    // over.
    const LoadResult result = choice.id ? LoadConfigRecordById(parsed.folder, database, *choice.id)
                                        : LoadConfigRecord(parsed.folder, database, choice.name.toUtf8());
    if (!result.status.done())
        return DatabaseFailure(LoadMessage(result, choice.shown()), database, result.status.detail);
    // A load that succeeded without a record means that nothing matched, which is told apart from
    // a database failure above.
    if (!result.record)
        return CliResult::failure(MissingRecord(database, choice));
    // The file is written only if the record has a picture; without one, an existing file is left
    // alone and the command still succeeds. A failed write returns before the text is given out,
    // so standard output stays empty then.
    if (!parsed.picture.isEmpty() && !result.record->picture.isEmpty())
        if (const QString problem = WriteOutputFile(parsed.picture, result.record->picture); !problem.isEmpty())
            return CliResult::failure(problem);
    return CliResult::success(result.record->text);
}

CliResult RunSaveCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("save");
    const Prepared prepared = Prepare(command, arguments, programFolder,
                                      {QStringLiteral("--picture"), QStringLiteral("--print-id"), QStringLiteral("-q"),
                                       QStringLiteral("--replace")},
                                      2, 2);
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    const auto &parsed = std::get<RecordArguments>(prepared);
    const QString &name = parsed.positionals[0];
    const QString &path = parsed.positionals[1];
    // Config and picture cannot both come from standard input: the first read would use it up.
    // This is settled before anything is read.
    if (path == QLatin1String("-") && parsed.picture == QLatin1String("-"))
        return CliResult::usage(UsageError(command, QStringLiteral("standard input can be read once only")));
    // Both files are read and checked before the database is called, so a file problem leaves the
    // records unchanged.
    const InputFile config = ReadInputFile(path);
    if (!config.problem.isEmpty())
        return CliResult::failure(config.problem);
    InputFile picture;
    if (!parsed.picture.isEmpty()) {
        picture = ReadInputFile(parsed.picture);
        if (!picture.problem.isEmpty())
            return CliResult::failure(picture.problem + QStringLiteral(". Nothing was saved."));
        // Empty picture bytes are what a save without --picture passes on, so an empty file would
        // be stored as no picture without a word. It is refused instead.
        if (picture.bytes.isEmpty())
            return CliResult::failure(
                QStringLiteral("Picture file \"%1\" is empty. Nothing was saved.").arg(ShownFileName(parsed.picture)));
    }
    // The config is decoded first and handed on as UTF-8, so the stored bytes may differ from
    // those of a file in another encoding.
    const QString text = DecodeText(config.bytes);
    if (const auto nul = FirstNulOffset(config.bytes, text))
        return CliResult::failure(QStringLiteral("File \"%1\" holds a NUL byte at offset %2, which a record cannot "
                                                 "keep. Nothing was saved.")
                                      .arg(ShownFileName(path))
                                      .arg(*nul));
    // Without --replace a record that already has this name stops the save, and the result then
    // carries that record's id for the message.
    const SaveResult result = SaveConfigRecordUnderName(parsed.folder, name.toUtf8(), text.toUtf8(), picture.bytes,
                                                        parsed.replace ? SameName::Replace : SameName::Refuse);
    if (result.outcome == SaveOutcome::NameTaken)
        return CliResult::failure(RecordExistsMessage(name, result.id));
    // The message is fetched before the outcome is tested because both ways use it: as the reason
    // of a failure, or as the confirmation line. The last line relies on it being set for Saved.
    const std::optional<QString> message = SaveMessage(result, name);
    if (result.outcome != SaveOutcome::Saved)
        return DatabaseFailure(message, DefaultDatabaseName, result.detail);
    // --print-id wins over -q, so a script that gives both still gets the id.
    if (parsed.printId)
        return CliResult::success(QByteArray::number(result.id) + '\n');
    return CliResult::success(parsed.quiet ? QByteArray() : message->toUtf8() + '\n');
}

CliResult RunDeleteCommand(const QStringList &arguments, const QString &programFolder)
{
    const QString command = QStringLiteral("delete");
    const auto prepared = PrepareRecordCommand(command, arguments, programFolder, {QStringLiteral("-q"), QStringLiteral("--id")});
    if (const auto *refused = std::get_if<CliResult>(&prepared))
        return *refused;
    const auto &[parsed, choice] = std::get<ChosenRecord>(prepared);
    const QString &database = parsed.positionals[0];
    // By id or by name, the result has the same form, so the handling below is shared.
    const DeleteResult result = choice.id ? DeleteConfigRecordById(parsed.folder, database, *choice.id)
                                          : DeleteConfigRecords(parsed.folder, database, choice.name.toUtf8());
    const std::optional<QString> message = DeleteMessage(result, choice.shown());
    if (!result.status.done())
        return DatabaseFailure(message, database, result.status.detail);
    // Deleting nothing is no database error, so the status is done, but the command still fails so
    // that a script notices a mistyped name.
    if (result.deletedRows == 0)
        return CliResult::failure(MissingRecord(database, choice));
    return CliResult::success(parsed.quiet ? QByteArray() : message->toUtf8() + '\n');
}
