/*
 * Readies the default database in two steps, the folder first and then the file with its table,
 * and reduces the five table outcomes to the three states a caller needs.
 */
#include "confdb/DefaultDatabase.h"

#include "confdb/DatabaseCreation.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/PrivateFiles.h"
#include "confdb/RecordTable.h"

#include <QFileInfo>

DefaultDatabaseResult EnsureDefaultDatabase(const QString &programFolder)
{
    const QString folder = ConfigDbFolder(programFolder);
    // The folder has to come first, as EnsureDatabaseTable builds the new file beside its final
    // path. A folder already there keeps its permissions.
    if (!QFileInfo(folder).isDir() && !MakePrivateFolder(folder))
        return {DefaultDatabaseState::CreationFailed, QStringLiteral("cannot create the folder %1").arg(folder)};
    const TableCreationResult made =
        EnsureDatabaseTable(ConfigDbPath(programFolder, DefaultDatabaseName), "ConfigRecord", CreateConfigRecordTableSql);
    switch (made.outcome) {
    case TableCreation::Present:
        return {};
    case TableCreation::Completed:
    case TableCreation::Created:
        return {DefaultDatabaseState::Created, {}};
    case TableCreation::OpenFailed:
    case TableCreation::TableFailed:
        break;
    }
    return {DefaultDatabaseState::CreationFailed, made.detail};
}
