#pragma once

#include "confdb/DbStatus.h"
#include "tasks/model/ATTask.h"

#include <QByteArray>
#include <QString>

struct BackupStoreResult {
    DbStatus status;
    qint64 rowId = 0;  // the id SQLite chose for the stored row
};

// Inserts one backup record (name, text, no picture) into the BackupData table
// of the task's database in the folder ConfDB of `programFolder`, and notes the
// task's target as the device it came from (BackupTargets.h), both or neither.
// A name or text holding a NUL byte is refused, as the database would keep it
// only up to there. A missing database is a failure: only the wizard creates
// one. Shows nothing; the caller decides what the user sees.
BackupStoreResult StoreBackupRecord(const QString &programFolder, const ATTask &task, const QByteArray &recordName,
                                    const QByteArray &text);
