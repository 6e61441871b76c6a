#include "tasks/runs/BackupStore.h"

#include "confdb/BackupTargets.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr char InsertBackupSql[] = "insert into BackupData values (NULL,?1,?2,NULL);";

// The database a task's file name names; nothing when the name leads out of the folder.
std::optional<QString> DatabaseNameOf(const QString &fileName)
{
    const QString extension = QStringLiteral(".db");
    if (!fileName.endsWith(extension))
        return std::nullopt;
    QString name = fileName.chopped(extension.size());
    return IsDatabaseName(name) ? std::optional(name) : std::nullopt;
}

// SQLite would keep a text only up to its first NUL byte: a record must hold all it was given, or not be.
std::optional<QString> CutAtNul(const QByteArray &recordName, const QByteArray &text)
{
    for (const auto &[what, bytes] : {std::pair{"name", &recordName}, std::pair{"text", &text}}) {
        const qsizetype nul = bytes->indexOf('\0');
        if (nul >= 0)
            return QStringLiteral("the record's %1 holds a NUL byte at byte %2 of %3, where the database would cut "
                                  "it: nothing is stored")
                .arg(QLatin1String(what), QString::number(nul), QString::number(bytes->size()));
    }
    return std::nullopt;
}

// Run threads of this process storing into one database take turns here:
// dozens of writers polling SQLite's lock at once can starve one past the
// busy timeout, which then covers only other processes' writers.
std::mutex &StoreTurn(const QString &path)
{
    static std::mutex lock;
    static std::map<QString, std::mutex> turns;
    const std::lock_guard locked(lock);
    return turns[path];
}

}  // namespace

BackupStoreResult StoreBackupRecord(const QString &programFolder, const ATTask &task, const QByteArray &recordName,
                                    const QByteArray &text)
{
    if (const std::optional<QString> cut = CutAtNul(recordName, text))
        return {DbStatus{DbOutcome::StatementFailed, *cut}};
    const QString fileName = QString::fromUtf8(task.DbFileName);
    const std::optional<QString> databaseName = DatabaseNameOf(fileName);
    if (!databaseName)
        return {DbStatus{DbOutcome::OpenFailed, NotADatabaseNameText(fileName)}};
    const QString path = ConfigDbPath(programFolder, *databaseName);
    const std::lock_guard turn(StoreTurn(path));
    DbConnection connection(path);
    if (!connection.isOpen())
        return {DbStatus{DbOutcome::OpenFailed, connection.errorText()}};
    DbTransaction transaction(connection);
    if (!transaction.isBegun())
        return {DbStatus{DbOutcome::StepFailed, connection.errorText()}};
    DbStatement statement(connection, InsertBackupSql);
    if (!statement.isPrepared() || !statement.bindText(1, recordName) || !statement.bindText(2, text))
        return {DbStatus{DbOutcome::StatementFailed, connection.errorText()}};
    if (statement.step() != SQLITE_DONE)
        return {DbStatus{DbOutcome::StepFailed, statement.failureText()}};
    const qint64 rowId = sqlite3_last_insert_rowid(connection.handle());
    if (const DbStatus noted = NoteBackupTarget(connection, rowId, task.TargetIp); !noted.done())
        return {noted};
    if (!transaction.commit())
        return {DbStatus{DbOutcome::StepFailed, connection.errorText()}};
    return {{}, rowId};
}
