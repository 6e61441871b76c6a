#include "confdb/RecordSummaries.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

namespace {

// length() of a text counts characters; of a blob, bytes.
const char *SelectSummariesSql(RecordTable table)
{
    return table == RecordTable::ConfigRecord
               ? "select id, RecordName, length(CAST(ConfText AS BLOB)) from ConfigRecord order by id"
               : "select id, RecordName, length(CAST(ConfText AS BLOB)) from BackupData order by id";
}

// The id is bound as text (DbStatement binds text and blobs only), so it is made an integer in SQL.
const char *SelectRecordByIdSql(RecordTable table)
{
    return table == RecordTable::ConfigRecord ? "select * from ConfigRecord where id = CAST(?1 AS INTEGER)"
                                              : "select * from BackupData where id = CAST(?1 AS INTEGER)";
}

constexpr int SummaryIdColumn = 0;
constexpr int SummaryNameColumn = 1;
constexpr int SummaryBytesColumn = 2;

// SQLite gives an integer column as its decimal text.
qint64 IntegerColumn(const DbStatement &statement, int column)
{
    return statement.textView(column).toLongLong();
}

DbStatus NotADatabaseName(const QString &databaseName)
{
    return {DbOutcome::OpenFailed, NotADatabaseNameText(databaseName)};
}

} // namespace

RecordSummariesResult ListRecordSummaries(const QString &programFolder, const QString &databaseName)
{
    if (!IsDatabaseName(databaseName))
        return {NotADatabaseName(databaseName), {}};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}, {}};
    DbStatement statement(connection, SelectSummariesSql(RecordTableFor(databaseName)));
    if (!statement.isPrepared())
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}, {}};
    RecordSummariesResult result;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        result.records.append(RecordSummary{IntegerColumn(statement, SummaryIdColumn),
                                            statement.text(SummaryNameColumn),
                                            IntegerColumn(statement, SummaryBytesColumn)});
    if (code != SQLITE_DONE)
        result.status = DbStatus{DbOutcome::StepFailed, statement.failureText()};
    return result;
}

LoadResult LoadConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id)
{
    if (!IsDatabaseName(databaseName))
        return {NotADatabaseName(databaseName), {}};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}, {}};
    DbStatement statement(connection, SelectRecordByIdSql(RecordTableFor(databaseName)));
    if (!statement.isPrepared() || !statement.bindText(1, QByteArray::number(id)))
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}, {}};
    switch (statement.step()) {
    case SQLITE_ROW:
        return {{}, StoredRecord{statement.text(ConfigTextColumn), statement.blob(PictureColumn)}};
    case SQLITE_DONE:
        return {};
    default:
        return {DbStatus{DbOutcome::StepFailed, statement.failureText()}, {}};
    }
}
