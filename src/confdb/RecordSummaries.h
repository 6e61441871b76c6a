#pragma once

#include "DbStatus.h"
#include "RecordOperations.h"
#include "RecordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct RecordSummary {
    qint64 id = 0;
    QByteArray name;
    qint64 textBytes = 0;  // bytes of the stored configuration text
};

struct RecordSummariesResult {
    DbStatus status;
    QList<RecordSummary> records;  // by id, so in the order they were stored
};

// Id, name and text size of every record of the database's record table.
RecordSummariesResult ListRecordSummaries(const QString &programFolder, const QString &databaseName);

// The record with that id (names need not be unique; ids are).
LoadResult LoadConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id);
// Removes the record with that id.
DeleteResult DeleteConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id);
// The same from the given table: a backup task stores into BackupData even in the database ConfDB.
LoadResult LoadRecordById(const QString &programFolder, const QString &databaseName, RecordTable table, qint64 id);
