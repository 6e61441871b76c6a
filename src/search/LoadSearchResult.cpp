/*
 * Loads a hit's record by id after cutting ".db" off the file name ("R1.db" gives "R1"); a name
 * without that ending yields OpenFailed.
 */
#include "search/LoadSearchResult.h"

#include "confdb/DatabaseFolder.h"
#include "confdb/RecordSummaries.h"

LoadResult LoadSearchResult(const QString &programFolder, const QString &databaseFile, qint64 id)
{
    const QString extension = QStringLiteral(".db");
    if (!databaseFile.endsWith(extension))
        return {{DbOutcome::OpenFailed, NotADatabaseNameText(databaseFile)}, {}};
    return LoadConfigRecordById(programFolder, databaseFile.chopped(extension.size()), id);
}
