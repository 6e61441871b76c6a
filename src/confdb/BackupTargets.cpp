#include "confdb/BackupTargets.h"

#include "confdb/RecordQuery.h"

#include <sqlite3.h>

namespace {

constexpr char CreateTargetTableSql[] =
    "CREATE TABLE IF NOT EXISTS BackupTarget(RecordId INTEGER PRIMARY KEY, Target TEXT NOT NULL);";
// Ids are bound as text (DbStatement binds text and blobs only), so they are made integers in SQL. A row left
// behind for the same id is replaced rather than refusing the backup.
constexpr char NoteTargetSql[] = "insert or replace into BackupTarget values (CAST(?1 AS INTEGER), ?2);";

constexpr char TargetTableCountSql[] =
    "select count(*) from sqlite_master where type = 'table' and name = 'BackupTarget'";
// The device of the record ?1 (NULL: unknown), and how many devices the records still there came from.
constexpr char DevicesSql[] =
    "select (select Target from BackupTarget where RecordId = CAST(?1 AS INTEGER)), "
    "(select count(distinct Target) from BackupTarget where RecordId in (select id from BackupData))";
// Latest first, each with its device; the texts are never read.
constexpr char EarlierBackupsSql[] =
    "select BackupData.id, RecordName, Target from BackupData left join BackupTarget on RecordId = BackupData.id "
    "where BackupData.id < CAST(?1 AS INTEGER) order by BackupData.id desc";
// The same for a database where no device was ever noted.
constexpr char EarlierUnnotedBackupsSql[] =
    "select id, RecordName, NULL from BackupData where id < CAST(?1 AS INTEGER) order by id desc";

constexpr int IdColumn = 0;
constexpr int NameColumn = 1;
constexpr int TargetColumn = 2;

// SQLite gives an integer column as its decimal text.
qint64 IntegerColumn(const DbStatement &statement, int column)
{
    return statement.textView(column).toLongLong();
}

std::optional<QByteArray> TargetColumnOf(const DbStatement &statement, int column)
{
    return statement.isNull(column) ? std::nullopt : std::optional(statement.text(column));
}

struct Devices {
    std::optional<QByteArray> stored;  // of the record compared
    qint64 known = 0;                  // how many devices the database's records came from
};

bool SameDevice(const Devices &devices, const std::optional<QByteArray> &earlier)
{
    if (devices.stored && earlier)
        return *devices.stored == *earlier;
    // A device nobody noted can be any of the known ones once there are two.
    return devices.known <= 1;
}

PreviousBackupResult Failed(const DbStatus &status)
{
    return {status, {}, {}};
}

DbStatus StatementFailed(DbConnection &connection)
{
    return {DbOutcome::StatementFailed, connection.errorText()};
}

DbStatus StepFailed(DbStatement &statement)
{
    return {DbOutcome::StepFailed, statement.failureText()};
}

}  // namespace

DbStatus NoteBackupTarget(DbConnection &connection, qint64 id, const QByteArray &target)
{
    if (!connection.execute(CreateTargetTableSql))
        return StatementFailed(connection);
    DbStatement statement(connection, NoteTargetSql);
    if (!statement.isPrepared() || !statement.bindText(1, QByteArray::number(id)) || !statement.bindText(2, target))
        return StatementFailed(connection);
    if (statement.step() != SQLITE_DONE)
        return StepFailed(statement);
    return {};
}

PreviousBackupResult FindPreviousBackup(const QString &programFolder, const QString &databaseName, qint64 id,
                                        const QByteArray &namePrefix)
{
    RecordQuery tables(programFolder, databaseName, TargetTableCountSql);
    if (!tables.status().done())
        return Failed(tables.status());
    if (tables.statement().step() != SQLITE_ROW)
        return Failed(tables.stepFailure());
    const bool noted = IntegerColumn(tables.statement(), 0) > 0;
    DbConnection &connection = tables.connection();
    const QByteArray key = QByteArray::number(id);

    Devices devices;
    if (noted) {
        DbStatement statement(connection, DevicesSql);
        if (!statement.isPrepared() || !statement.bindText(1, key))
            return Failed(StatementFailed(connection));
        if (statement.step() != SQLITE_ROW)
            return Failed(StepFailed(statement));
        devices = {TargetColumnOf(statement, 0), IntegerColumn(statement, 1)};
    }

    DbStatement earlier(connection, noted ? EarlierBackupsSql : EarlierUnnotedBackupsSql);
    if (!earlier.isPrepared() || !earlier.bindText(1, key))
        return Failed(StatementFailed(connection));
    int code;
    while ((code = earlier.step()) == SQLITE_ROW) {
        if (earlier.textView(NameColumn).startsWith(namePrefix)
            && SameDevice(devices, TargetColumnOf(earlier, TargetColumn)))
            return {{}, IntegerColumn(earlier, IdColumn), earlier.text(NameColumn)};
    }
    if (code != SQLITE_DONE)
        return Failed(StepFailed(earlier));
    return {};
}
