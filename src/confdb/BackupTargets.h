#pragma once

#include "confdb/DbStatus.h"
#include "confdb/SqliteHandles.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Which device each backup record came from. Several tasks may store into one
// database, so a backup is compared only with earlier backups of its own
// device. The device is kept in a table of its own beside BackupData,
// BackupTarget(RecordId, Target), so BackupData and every statement other
// programs run on it stay as they are. A record without a row there came from
// a device nobody noted: stored before devices were kept, or saved by hand.
// Rows of deleted records stay behind harmless: ids are never given again
// and every lookup goes through the records still there.

// Notes `target` as the device of the record `id`, creating the table when it
// is missing. Run it in the transaction that inserts the record, so a record
// and its device are stored together or not at all.
DbStatus NoteBackupTarget(DbConnection &connection, qint64 id, const QByteArray &target);

struct PreviousBackupResult {
    DbStatus status;
    std::optional<qint64> id;  // none: no earlier backup of that device
    QByteArray name;
};

// The latest record of the BackupData table stored before the record `id`
// whose name starts with `namePrefix` and that came from the same device.
// Where either device is unknown, the two count as one device only while the
// database's records come from at most one known device. Reads names only,
// however large the texts of the database.
PreviousBackupResult FindPreviousBackup(const QString &programFolder, const QString &databaseName, qint64 id,
                                        const QByteArray &namePrefix);
