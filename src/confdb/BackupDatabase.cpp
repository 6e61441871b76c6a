#include "confdb/BackupDatabase.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

BackupDatabaseResult CreateBackupDatabase(const QString &programFolder, const QString &databaseName)
{
    if (!IsDatabaseName(databaseName))
        return {BackupDatabaseOutcome::OpenFailed, NotADatabaseNameText(databaseName)};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::CreateIfMissing);
    if (!connection.isOpen())
        return {BackupDatabaseOutcome::OpenFailed, connection.errorText()};
    if (!connection.execute(CreateBackupTableSql))
        return {BackupDatabaseOutcome::TableFailed, connection.errorText()};
    return {};
}

namespace {

bool HasBackupTable(const QString &programFolder, const QString &databaseName)
{
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    return connection.isOpen() && DbStatement(connection, "select id from BackupData limit 0").isPrepared();
}

}  // namespace

std::optional<QString> EnsureBackupDatabase(const QString &programFolder, const QString &databaseName)
{
    if (HasBackupTable(programFolder, databaseName))
        return std::nullopt;
    const BackupDatabaseResult created = CreateBackupDatabase(programFolder, databaseName);
    switch (created.outcome) {
    case BackupDatabaseOutcome::Created:
        return std::nullopt;
    case BackupDatabaseOutcome::OpenFailed:
        return QStringLiteral("Database %1 can not be created! %2").arg(databaseName, created.detail);
    case BackupDatabaseOutcome::TableFailed:
        break;
    }
    return QStringLiteral("Data table can not be created in database %1! %2").arg(databaseName, created.detail);
}
