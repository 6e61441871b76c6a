#include "confdb/NamedSave.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <sqlite3.h>

#include <optional>

namespace {

constexpr char FindByNameSql[] = "select id from ConfigRecord where RecordName = ?1 order by id limit 1";
// The id is bound as text (DbStatement binds text and blobs only), so it is made an integer in SQL.
constexpr char ReplaceSql[] = "update ConfigRecord set ConfText = ?2, TpMap = ?3 where id = CAST(?1 AS INTEGER)";

struct Found {
    SaveOutcome outcome = SaveOutcome::Saved;  // Saved: the lookup ran
    QString detail;
    std::optional<qint64> id;
};

Found FindByName(DbConnection &connection, const QByteArray &recordName)
{
    DbStatement find(connection, FindByNameSql);
    if (!find.isPrepared() || !find.bindText(1, recordName))
        return {SaveOutcome::StatementFailed, connection.errorText(), {}};
    switch (find.step()) {
    case SQLITE_ROW:
        return {SaveOutcome::Saved, {}, find.textView(0).toLongLong()};
    case SQLITE_DONE:
        return {};
    default:
        return {SaveOutcome::StepFailed, find.failureText(), {}};
    }
}

// The insert of a new record, or the replacement of the text and picture of record `id`.
SaveResult Write(DbConnection &connection, const std::optional<qint64> &id, const QByteArray &recordName,
                 const QByteArray &text, const QByteArray &picture)
{
    DbStatement write(connection, id ? ReplaceSql : InsertConfigRecordSql);
    const QByteArray key = id ? QByteArray::number(*id) : recordName;
    if (!write.isPrepared() || !write.bindText(1, key) || !write.bindText(2, text))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    // Without a picture the third parameter stays unbound, which stores NULL.
    if (!picture.isEmpty() && !write.bindBlob(3, picture))
        return {SaveOutcome::StatementFailed, connection.errorText()};
    if (write.step() != SQLITE_DONE)
        return {SaveOutcome::StepFailed, write.failureText()};
    return {SaveOutcome::Saved, {}, id ? *id : connection.lastInsertId()};
}

} // namespace

SaveResult SaveConfigRecordUnderName(const QString &programFolder, const QByteArray &recordName,
                                     const QByteArray &text, const QByteArray &picture, SameName sameName)
{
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
    // A file without the table (or no database at all) is told apart before any lock is taken on it.
    if (!DbStatement(connection, FindByNameSql).isPrepared())
        return {SaveOutcome::StatementFailed, connection.errorText()};
    // No other writer comes between the look for the name and the write.
    DbTransaction transaction(connection);
    if (!transaction.isBegun())
        return {SaveOutcome::StepFailed, connection.errorText()};
    const Found found = FindByName(connection, recordName);
    if (found.outcome != SaveOutcome::Saved)
        return {found.outcome, found.detail};
    if (found.id && sameName == SameName::Refuse)
        return {SaveOutcome::NameTaken, {}, *found.id};
    SaveResult result = Write(connection, found.id, recordName, text, picture);
    if (result.outcome == SaveOutcome::Saved && !transaction.commit())
        return {SaveOutcome::StepFailed, connection.errorText()};
    return result;
}
