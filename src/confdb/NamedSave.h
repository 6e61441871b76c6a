#pragma once

#include "confdb/RecordOperations.h"

#include <QByteArray>
#include <QString>

// What a save does when the default database already holds a record of the name.
enum class SameName {
    Refuse,   // NameTaken with that record's id; nothing is written
    Replace,  // that record takes the new text and picture and keeps its id
};

// Saves a record into ConfDB.db so that a name does not end up on two records
// by accident. Where older files already hold several records of the name, the
// one first stored is meant: the one a lookup by name finds. The checks and
// outcomes are those of SaveConfigRecordWithPicture.
SaveResult SaveConfigRecordUnderName(const QString &programFolder, const QByteArray &recordName,
                                     const QByteArray &text, const QByteArray &picture, SameName sameName);
