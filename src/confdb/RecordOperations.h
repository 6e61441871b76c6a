#pragma once

#include "confdb/DbStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The record operations on the databases of the folder ConfDB. Database names
// are bare ("ConfDB", "R1"); record names and texts are narrow text (UTF-8
// bytes), stored and read back byte for byte. Each operation opens its own
// connection and releases it before returning, on every path.

struct RecordNamesResult {
    DbStatus status;
    QList<QByteArray> names;  // in the order the rows come; those read before a StepFailed are kept
};

// Column 1 of every row of the database's record table.
RecordNamesResult ListRecordNames(const QString &programFolder, const QString &databaseName);

struct StoredRecord {
    QByteArray text;
    QByteArray picture;  // empty: the record has no picture
};

struct LoadResult {
    DbStatus status;
    std::optional<StoredRecord> record;  // Done without a record: no row of that name (any more)
};

// The first (earliest stored) row of that name.
LoadResult LoadConfigRecord(const QString &programFolder, const QString &databaseName, const QByteArray &recordName);

enum class SaveOutcome {
    Saved,
    EmptyText,        // checked first, before the name
    EmptyName,
    OpenFailed,
    StatementFailed,  // prepare or bind failed: nothing was written
    StepFailed,       // the insert itself failed: nothing was written
    NameTaken,        // a record of that name is there and was not to be replaced: nothing was written
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QString detail;  // SQLite's own words for the three database failures
    qint64 id = 0;   // the saved record's id when Saved; the record of that name when NameTaken
};

// The whole picture file; none when there is no path or the file cannot be read.
QByteArray ReadPictureFile(const QString &picturePath);

// Inserts one row into ConfDB.db. The picture is the whole file at picturePath;
// an empty path, or a file that cannot be read, stores no picture. Neither name
// nor text is trimmed: blanks are content.
SaveResult SaveConfigRecord(const QString &programFolder, const QByteArray &recordName, const QByteArray &text,
                            const QString &picturePath);
// The same with the picture's bytes already read; empty: no picture.
SaveResult SaveConfigRecordWithPicture(const QString &programFolder, const QByteArray &recordName,
                                       const QByteArray &text, const QByteArray &picture);

struct DeleteResult {
    DbStatus status;
    int deletedRows = 0;
};

// Removes every row of that name from the database's record table.
DeleteResult DeleteConfigRecords(const QString &programFolder, const QString &databaseName,
                                 const QByteArray &recordName);
