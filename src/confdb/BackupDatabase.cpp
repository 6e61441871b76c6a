/*
 * Makes a database of the folder with its BackupData table. Both public functions check the name,
 * run the same table creation and differ in how they judge its outcome: for CreateBackupDatabase a
 * table already there is a failure, for EnsureBackupDatabase it is success.
 */
#include "confdb/BackupDatabase.h"

#include "confdb/DatabaseCreation.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/RecordTable.h"

namespace {

TableCreationResult MakeBackupTable(const QString &programFolder, const QString &databaseName)
{
    return EnsureDatabaseTable(ConfigDbPath(programFolder, databaseName), "BackupData", CreateBackupTableSql);
}

}  // namespace

BackupDatabaseResult CreateBackupDatabase(const QString &programFolder, const QString &databaseName)
{
    // The name is checked before a path is built from it.
    if (!IsDatabaseName(databaseName))
        return {BackupDatabaseOutcome::OpenFailed, NotADatabaseNameText(databaseName)};
    const TableCreationResult made = MakeBackupTable(programFolder, databaseName);
    switch (made.outcome) {
    case TableCreation::Completed:
    case TableCreation::Created:
        // A default result already says Created with an empty detail, so a completed file and a
        // new one look the same to the caller.
        return {};
    case TableCreation::Present:
        return {BackupDatabaseOutcome::TableFailed, QStringLiteral("table BackupData already exists")};
    case TableCreation::OpenFailed:
        return {BackupDatabaseOutcome::OpenFailed, made.detail};
    case TableCreation::TableFailed:
        break;
    }
    return {BackupDatabaseOutcome::TableFailed, made.detail};
}

std::optional<QString> EnsureBackupDatabase(const QString &programFolder, const QString &databaseName)
{
    if (!IsDatabaseName(databaseName))
        return QStringLiteral("Database %1 can not be created! %2").arg(databaseName, NotADatabaseNameText(databaseName));
    const TableCreationResult made = MakeBackupTable(programFolder, databaseName);
    switch (made.outcome) {
    // Calling this again for the same database is fine: a table found present ends the same way as
    // one just made.
    case TableCreation::Present:
    case TableCreation::Completed:
    case TableCreation::Created:
        return std::nullopt;
    case TableCreation::OpenFailed:
        return QStringLiteral("Database %1 can not be created! %2").arg(databaseName, made.detail);
    case TableCreation::TableFailed:
        break;
    }
    return QStringLiteral("Data table can not be created in database %1! %2").arg(databaseName, made.detail);
}
