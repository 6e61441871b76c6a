#pragma once

#include "confdb/RecordOperations.h"

#include <QByteArray>
#include <QString>

// The record of a search hit, by the id the search found it under, so a hit in
// one of several records of a name opens that one; the database is named by its
// file name ("ConfDB.db", "R1.db") as the results show it.
LoadResult LoadSearchResult(const QString &programFolder, const QString &databaseFile, qint64 id);
