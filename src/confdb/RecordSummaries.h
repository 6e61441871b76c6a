#pragma once

#include "DbStatus.h"
#include "RecordOperations.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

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

struct EarlierRecordResult {
    DbStatus status;
    std::optional<qint64> id;  // none: no such record
    QByteArray name;
};

// The latest record stored before the record `id` whose name starts with
// `namePrefix`. Reads names only, however large the texts of the database.
EarlierRecordResult FindEarlierRecord(const QString &programFolder, const QString &databaseName, qint64 id,
                                      const QByteArray &namePrefix);

// The record with that id (names need not be unique; ids are).
LoadResult LoadConfigRecordById(const QString &programFolder, const QString &databaseName, qint64 id);
