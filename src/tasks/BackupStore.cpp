/*
 * Adds one captured text as a new row to the database file that a task names. The name is checked
 * before a path is built from it; opening, preparing, binding and stepping then follow in turn,
 * and the first of them to fail returns its own outcome and error text.
 */
#include "tasks/BackupStore.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

#include <optional>

namespace {

// The values go by position, so the table must have exactly four columns.
constexpr char InsertBackupSql[] = "insert into BackupData values (NULL,?1,?2,NULL);";

// The database a task's file name names; nothing when the name leads out of the folder.
std::optional<QString> DatabaseNameOf(const QString &fileName)
{
    const QString extension = QStringLiteral(".db");
    if (!fileName.endsWith(extension))
        return std::nullopt;
    // "lab.db" gives "lab"; the test above minds case, so "lab.DB" names no database.
    QString name = fileName.chopped(extension.size());
    return IsDatabaseName(name) ? std::optional(name) : std::nullopt;
}

}  // namespace

BackupStoreResult StoreBackupRecord(const QString &programFolder, const ATTask &task, const QByteArray &recordName,
                                    const QByteArray &text)
{
    const QString fileName = QString::fromUtf8(task.DbFileName);
    const std::optional<QString> databaseName = DatabaseNameOf(fileName);
    if (!databaseName)
        return {DbStatus{DbOutcome::OpenFailed, NotADatabaseNameText(fileName)}};
    DbConnection connection(ConfigDbPath(programFolder, *databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}};
    DbStatement statement(connection, InsertBackupSql);
    if (!statement.isPrepared() || !statement.bindText(1, recordName) || !statement.bindText(2, text))
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}};
    if (statement.step() != SQLITE_DONE)
        return {DbStatus{DbOutcome::StepFailed, statement.failureText()}};
    // SQLite keeps the last row id per connection, so the one that did the insert is asked.
    return {{}, sqlite3_last_insert_rowid(connection.handle())};
}
