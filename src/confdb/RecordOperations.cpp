/*
 * Lists, loads, saves and deletes records by name. Listing and deleting go through a RecordQuery,
 * whose status must be done before its statement is stepped; loading is handed to LoadFirstRecord.
 * These three pick the table by database name, whereas saving writes only to the default database,
 * over a connection of its own, after making sure that database exists. Failures come back as
 * outcomes with a detail text.
 */
#include "confdb/RecordOperations.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordQuery.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <QFile>

#include <sqlite3.h>

QByteArray ReadPictureFile(const QString &picturePath)
{
    if (picturePath.isEmpty())
        return {};
    QFile file(picturePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A read that breaks off can leave part of the file in bytes, so the error is checked
    // afterwards and a partial picture is dropped.
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

RecordNamesResult ListRecordNames(const QString &programFolder, const QString &databaseName)
{
    RecordQuery query(programFolder, databaseName, SelectAllRecordsSql(RecordTableFor(databaseName)));
    if (!query.status().done())
        return {query.status(), {}};
    DbStatement &statement = query.statement();
    RecordNamesResult result;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        result.names.append(statement.text(RecordNameColumn));
    // The loop ends on any code but SQLITE_ROW; only SQLITE_DONE means that all rows were seen.
    if (code != SQLITE_DONE)
        result.status = query.stepFailure();
    return result;
}

LoadResult LoadConfigRecord(const QString &programFolder, const QString &databaseName, const QByteArray &recordName)
{
    return LoadFirstRecord(programFolder, databaseName, SelectRecordSql(RecordTableFor(databaseName)), recordName);
}

SaveResult SaveConfigRecord(const QString &programFolder, const QByteArray &recordName, const QByteArray &text,
                            const QString &picturePath)
{
    return SaveConfigRecordWithPicture(programFolder, recordName, text, ReadPictureFile(picturePath));
}

SaveResult SaveConfigRecordWithPicture(const QString &programFolder, const QByteArray &recordName,
                                       const QByteArray &text, const QByteArray &picture)
{
    // Both checks come before EnsureDefaultDatabase, so a refused save creates neither folder nor
    // file.
    if (text.isEmpty())
        return {SaveOutcome::EmptyText, {}};
    if (recordName.isEmpty())
        return {SaveOutcome::EmptyName, {}};
    // A save never makes an empty file of a missing database: it is made whole first.
    if (const DefaultDatabaseResult made = EnsureDefaultDatabase(programFolder);
        made.state == DefaultDatabaseState::CreationFailed)
        return {SaveOutcome::OpenFailed, made.detail};
    DbConnection connection(ConfigDbPath(programFolder, DefaultDatabaseName));
    if (!connection.isOpen())
        return {SaveOutcome::OpenFailed, connection.errorText()};
    // Declared after the connection, the statement is destroyed before it on every return.
    DbStatement statement(connection, InsertConfigRecordSql);
    if (!statement.isPrepared() || !statement.bindText(1, recordName) || !statement.bindText(2, text))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    // Without a picture the third parameter stays unbound, which stores NULL.
    if (!picture.isEmpty() && !statement.bindBlob(3, picture))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    if (statement.step() != SQLITE_DONE)
        return {SaveOutcome::StepFailed, statement.failureText()};
    // The id is asked of the connection that did the insert, so rows added by other connections do
    // not affect it.
    return {SaveOutcome::Saved, {}, connection.lastInsertId()};
}

DeleteResult DeleteConfigRecords(const QString &programFolder, const QString &databaseName,
                                 const QByteArray &recordName)
{
    RecordQuery query(programFolder, databaseName, DeleteRecordsSql(RecordTableFor(databaseName)), recordName);
    if (!query.status().done())
        return {query.status(), 0};
    if (query.statement().step() != SQLITE_DONE)
        return {query.stepFailure(), 0};
    // A name without records still ends in SQLITE_DONE: the status is Done and deletedRows is 0.
    return {{}, query.connection().changes()};
}
