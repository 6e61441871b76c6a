/*
 * Maps the results of the record operations to the text a dialog shows. The plain functions return
 * fixed or filled-in sentences; the four mappings switch on the outcome and return nullopt where
 * no message is due. SQLite's own words are appended only for a StepFailed, while a failure to
 * open gives the same general sentence everywhere.
 */
#include "confdb/RecordMessages.h"

QString DatabaseNotOpenedMessage()
{
    return QStringLiteral("Configuration database does not exit or an error occured!");
}

QString NoRecordChosenMessage()
{
    return QStringLiteral("Please select a configuration record!");
}

QString ReplaceRecordQuestion(const QString &typedName)
{
    return QStringLiteral("Configuration record ") + typedName + QStringLiteral(" already exists: replace it?");
}

QString DeleteSharedNameQuestion(const QString &recordName, int sharing, const QString &chosen)
{
    // The number is filled in first by itself, then both names in one call, so a percent sign in a
    // name is not taken for a placeholder. With 2, "core" and "core (id 7, 1234 bytes)" it reads:
    // 2 records are named core: delete only the chosen one, core (id 7, 1234 bytes)?
    return QStringLiteral("%1 records are named %2: delete only the chosen one, %3?").arg(sharing).arg(recordName, chosen);
}

QString NoDatabaseChosenMessage()
{
    return QStringLiteral("Please select a configuration database!");
}

std::optional<QString> SaveMessage(const SaveResult &result, const QString &typedName)
{
    // The switch has no default, so a compiler with switch warnings on points out a new outcome
    // that is not handled here. The return after it serves only values outside the enumeration.
    switch (result.outcome) {
    case SaveOutcome::Saved:
        return QStringLiteral("Configuration record ") + typedName + QStringLiteral(" has been saved!");
    case SaveOutcome::EmptyText:
        return QStringLiteral("Configuration document null or error!");
    case SaveOutcome::EmptyName:
        return QStringLiteral("Configuration record name null or error!");
    case SaveOutcome::OpenFailed:
        return DatabaseNotOpenedMessage();
    case SaveOutcome::StatementFailed:
    case SaveOutcome::NameTaken:
        return std::nullopt;
    case SaveOutcome::StepFailed:
        return QStringLiteral("Configuration record ") + typedName + QStringLiteral(" has not been saved! ") + result.detail;
    }
    return std::nullopt;
}

std::optional<QString> DeleteMessage(const DeleteResult &result, const QString &recordName)
{
    switch (result.status.outcome) {
    case DbOutcome::Done:
        return QStringLiteral("Record ") + recordName + QStringLiteral(" has been deleted!");
    case DbOutcome::OpenFailed:
        return DatabaseNotOpenedMessage();
    case DbOutcome::StatementFailed:
        return std::nullopt;
    case DbOutcome::StepFailed:
        return QStringLiteral("Record ") + recordName + QStringLiteral(" has not been deleted! ") + result.status.detail;
    }
    return std::nullopt;
}

std::optional<QString> LoadMessage(const LoadResult &result, const QString &recordName)
{
    switch (result.status.outcome) {
    case DbOutcome::OpenFailed:
        return DatabaseNotOpenedMessage();
    case DbOutcome::StepFailed:
        return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" can not be read! ") + result.status.detail;
    // Done is silent whether or not a record was found, so a caller that must tell the two apart
    // has to look at result.record.
    case DbOutcome::Done:
    case DbOutcome::StatementFailed:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> RecordListMessage(const RecordNamesResult &result)
{
    switch (result.status.outcome) {
    case DbOutcome::OpenFailed:
        return DatabaseNotOpenedMessage();
    case DbOutcome::StepFailed:
        // This speaks of an incomplete list because ListRecordNames keeps the names read before
        // the failure.
        return QStringLiteral("The record list is incomplete! ") + result.status.detail;
    case DbOutcome::Done:
    case DbOutcome::StatementFailed:
        return std::nullopt;
    }
    return std::nullopt;
}
