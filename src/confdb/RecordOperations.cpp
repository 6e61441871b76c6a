#include "confdb/RecordOperations.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// A name that would lead out of the database folder is opened nowhere.
DbStatus NotADatabaseName(const QString &databaseName)
{
    return {DbOutcome::OpenFailed, NotADatabaseNameText(databaseName)};
}

// The whole picture file; none when there is no path or the file cannot be read.
QByteArray ReadPicture(const QString &picturePath)
{
    if (picturePath.isEmpty())
        return {};
    QFile file(picturePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

} // namespace

RecordNamesResult ListRecordNames(const QString &programFolder, const QString &databaseName)
{
    if (!IsDatabaseName(databaseName))
        return {NotADatabaseName(databaseName), {}};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}, {}};
    DbStatement statement(connection, SelectAllRecordsSql(RecordTableFor(databaseName)));
    if (!statement.isPrepared())
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}, {}};
    RecordNamesResult result;
    int code;
    while ((code = statement.step()) == SQLITE_ROW)
        result.names.append(statement.text(RecordNameColumn));
    if (code != SQLITE_DONE)
        result.status = DbStatus{DbOutcome::StepFailed, statement.failureText()};
    return result;
}

LoadResult LoadConfigRecord(const QString &programFolder, const QString &databaseName, const QByteArray &recordName)
{
    if (!IsDatabaseName(databaseName))
        return {NotADatabaseName(databaseName), {}};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}, {}};
    DbStatement statement(connection, SelectRecordSql(RecordTableFor(databaseName)));
    if (!statement.isPrepared() || !statement.bindText(1, recordName))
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

SaveResult SaveConfigRecord(const QString &programFolder, const QByteArray &recordName, const QByteArray &text,
                            const QString &picturePath)
{
    if (text.isEmpty())
        return {SaveOutcome::EmptyText, {}};
    if (recordName.isEmpty())
        return {SaveOutcome::EmptyName, {}};
    DbConnection connection(ConfigDbPath(programFolder, DefaultDatabaseName), DbOpenMode::CreateIfMissing);
    if (!connection.isOpen())
        return {SaveOutcome::OpenFailed, connection.errorText()};
    DbStatement statement(connection, InsertConfigRecordSql);
    if (!statement.isPrepared() || !statement.bindText(1, recordName) || !statement.bindText(2, text))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    // Without a picture the third parameter stays unbound, which stores NULL.
    const QByteArray picture = ReadPicture(picturePath);
    if (!picture.isEmpty() && !statement.bindBlob(3, picture))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    if (statement.step() != SQLITE_DONE)
        return {SaveOutcome::StepFailed, statement.failureText()};
    return {};
}

DeleteResult DeleteConfigRecords(const QString &programFolder, const QString &databaseName,
                                 const QByteArray &recordName)
{
    if (!IsDatabaseName(databaseName))
        return {NotADatabaseName(databaseName), 0};
    DbConnection connection(ConfigDbPath(programFolder, databaseName), DbOpenMode::ExistingOnly);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}, 0};
    DbStatement statement(connection, DeleteRecordsSql(RecordTableFor(databaseName)));
    if (!statement.isPrepared() || !statement.bindText(1, recordName))
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}, 0};
    if (statement.step() != SQLITE_DONE)
        return {DbStatus{DbOutcome::StepFailed, statement.failureText()}, 0};
    return {{}, connection.changes()};
}
