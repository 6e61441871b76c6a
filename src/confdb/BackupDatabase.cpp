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
