#pragma once

#include "confdb/RecordOperations.h"

#include <QByteArray>
#include <QString>

// The record of a search hit, read as the load-record dialog reads it; the
// database is named by its file name ("ConfDB.db", "R1.db") as the results show it.
LoadResult LoadSearchResult(const QString &programFolder, const QString &databaseFile, const QByteArray &recordName);
