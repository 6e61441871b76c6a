/*
 * Opens a database, prepares one statement and binds its key, stopping at the first step that
 * fails and keeping that failure as the status. Connection and statement exist only as far as
 * those steps got, so the status must be checked before either is used. LoadFirstRecord steps such
 * a query once.
 */
#include "confdb/RecordQuery.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/RecordTable.h"

#include <sqlite3.h>

RecordQuery::RecordQuery(const QString &programFolder, const QString &databaseName, const char *sql,
                         const std::optional<QByteArray> &key)
{
    // A name that would lead out of the database folder is opened nowhere.
    if (!IsDatabaseName(databaseName)) {
        status_ = {DbOutcome::OpenFailed, NotADatabaseNameText(databaseName)};
        return;
    }
    connection_.emplace(ConfigDbPath(programFolder, databaseName));
    if (!connection_->isOpen()) {
        status_ = {DbOutcome::OpenFailed, connection_->errorText()};
        return;
    }
    statement_.emplace(*connection_, sql);
    // A failed prepare short-circuits, so the key is not bound to a null statement.
    if (!statement_->isPrepared() || (key && !statement_->bindText(1, *key)))
        status_ = {DbOutcome::StatementFailed, connection_->errorText()};
}

LoadResult LoadFirstRecord(const QString &programFolder, const QString &databaseName, const char *sql,
                           const QByteArray &key)
{
    RecordQuery query(programFolder, databaseName, sql, key);
    if (!query.status().done())
        return {query.status(), {}};
    DbStatement &statement = query.statement();
    switch (statement.step()) {
    case SQLITE_ROW:
        return {{}, StoredRecord{statement.text(ConfigTextColumn), statement.blob(PictureColumn)}};
    case SQLITE_DONE:
        // No matching row leaves the status as for a found one, just without a record.
        return {};
    default:
        return {query.stepFailure(), {}};
    }
}
