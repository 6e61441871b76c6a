/*
 * Lists, loads and deletes records by id, with RecordQuery doing the opening and preparing. The
 * database name picks the table, except in LoadRecordById, where the caller does. A listing
 * carries ids that the load and delete functions take later; each call opens its own connection,
 * so a listed record may be gone by then.
 */
#include "confdb/RecordSummaries.h"

#include "confdb/RecordQuery.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

namespace {

// length() of a text counts characters; of a blob, bytes.
const char *SelectSummariesSql(RecordTable table)
{
    // The cast makes length() count bytes: a stored "é" in UTF-8 gives 2, not 1.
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

const char *DeleteRecordByIdSql(RecordTable table)
{
    return table == RecordTable::ConfigRecord ? "delete from ConfigRecord where id = CAST(?1 AS INTEGER)"
                                              : "delete from BackupData where id = CAST(?1 AS INTEGER)";
}

// Positions in the summary select's own column list, where 2 is the size; in a "select *" row 2 is
// the text itself.
constexpr int SummaryIdColumn = 0;
constexpr int SummaryNameColumn = 1;
constexpr int SummaryBytesColumn = 2;

// SQLite gives an integer column as its decimal text.
qint64 IntegerColumn(const DbStatement &statement, int column)
{
    // A NULL or non-numeric column gives 0, as the conversion's success is not asked for.
    return statement.textView(column).toLongLong();
}

} // namespace

RecordSummariesResult ListRecordSummaries(const QString &programFolder, const QString &databaseName)
{
    RecordQuery query(programFolder, databaseName, SelectSummariesSql(RecordTableFor(databaseName)));
    if (!query.status().done())
        return {query.status(), {}};
    DbStatement &statement = query.statement();
    RecordSummariesResult result;
    int code;
    // The last code is kept because it alone tells the end of the rows from a failure.
    while ((code = statement.step()) == SQLITE_ROW)
        result.records.append(RecordSummary{IntegerColumn(statement, SummaryIdColumn),
                                            statement.text(SummaryNameColumn),
                                            IntegerColumn(statement, SummaryBytesColumn)});
    // The rows read before a failure stay in the result beside the failed status.
    if (code != SQLITE_DONE)
        result.status = query.stepFailure();
    return result;
}

LoadResult LoadConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id)
{
    return LoadRecordById(programFolder, databaseName, RecordTableFor(databaseName), id);
}

LoadResult LoadRecordById(const QString &programFolder, const QString &databaseName, RecordTable table, qint64 id)
{
    // The id 42 travels as the text "42" and the SQL casts it back to 42.
    return LoadFirstRecord(programFolder, databaseName, SelectRecordByIdSql(table), QByteArray::number(id));
}

DeleteResult DeleteConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id)
{
    RecordQuery query(programFolder, databaseName, DeleteRecordByIdSql(RecordTableFor(databaseName)),
                      QByteArray::number(id));
    if (!query.status().done())
        return {query.status(), 0};
    // A delete yields no rows, so its first step already runs it to the end.
    if (query.statement().step() != SQLITE_DONE)
        return {query.stepFailure(), 0};
    // The id is the primary key, so this is 1, or 0 when the record was already gone.
    return {{}, query.connection().changes()};
}
