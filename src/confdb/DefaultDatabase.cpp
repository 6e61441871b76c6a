#include "confdb/DefaultDatabase.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/PrivateFiles.h"
#include "confdb/RecordTable.h"
#include "confdb/SqliteHandles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Builds the database beside its final name, so that a failure or a crash half
// way never leaves a ConfDB.db without its table.
QString BuildDatabase(const QString &path)
{
    QFile::remove(path);
    DbConnection connection(path, DbOpenMode::CreateIfMissing);
    if (!connection.isOpen())
        return connection.errorText();
    if (!connection.execute(CreateConfigRecordTableSql))
        return connection.errorText();
    return {};
}

} // namespace

DefaultDatabaseResult EnsureDefaultDatabase(const QString &programFolder)
{
    const QString folder = ConfigDbFolder(programFolder);
    const QString path = ConfigDbPath(programFolder, DefaultDatabaseName);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink())
        return {};
    if (!QFileInfo(folder).isDir() && !MakePrivateFolder(folder))
        return {DefaultDatabaseState::CreationFailed, QStringLiteral("cannot create the folder %1").arg(folder)};
    const QString partial = path + QStringLiteral(".new");
    QString failure = BuildDatabase(partial);
    if (failure.isEmpty() && !QFile::rename(partial, path))
        failure = QStringLiteral("cannot rename %1 to %2").arg(partial, path);
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        return {DefaultDatabaseState::CreationFailed, failure};
    }
    return {DefaultDatabaseState::Created, {}};
}
