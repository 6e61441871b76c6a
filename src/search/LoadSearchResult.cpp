#include "search/LoadSearchResult.h"

#include "confdb/DatabaseFolder.h"

LoadResult LoadSearchResult(const QString &programFolder, const QString &databaseFile, const QByteArray &recordName)
{
    const QString extension = QStringLiteral(".db");
    if (!databaseFile.endsWith(extension))
        return {{DbOutcome::OpenFailed, NotADatabaseNameText(databaseFile)}, {}};
    return LoadConfigRecord(programFolder, databaseFile.chopped(extension.size()), recordName);
}
