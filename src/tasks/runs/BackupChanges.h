#pragma once

#include "changes/ConfigDiff.h"

#include <QByteArray>
#include <QString>

// How a backup just stored differs from the backup before it of the same
// device in the same database: the latest record with a lower id whose name
// starts with "Backup_", so records saved by hand in between are passed over,
// and that came from the same device (FindPreviousBackup), so backups of other
// devices stored into the database are passed over too.
struct BackupChanges {
    enum class Outcome {
        FirstBackup,  // no earlier backup to compare with
        Unchanged,
        Changed,
        NotCompared,  // `failure` says why
    };
    Outcome outcome = Outcome::NotCompared;
    QByteArray previousRecord;
    ConfigDiff diff;  // 3 lines of context around each change
    QString failure;
};

// Compares the backup with id `storedId` in the BackupData table of the
// database `databaseName` (bare, without ".db") of the folder ConfDB of
// `programFolder` with its previous backup, leaving out the volatile lines
// that DiffIgnore.txt lists: the one in `programFolder`, or when that folder
// has none the one in `diffIgnoreFallbackFolder` (empty: nowhere else). A
// DiffIgnore.txt that is missing or holds a bad expression compares nothing.
// Never throws.
BackupChanges CompareWithPreviousBackup(const QString &programFolder, const QString &databaseName, qint64 storedId,
                                        const QString &diffIgnoreFallbackFolder);
