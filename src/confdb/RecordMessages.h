#pragma once

#include "confdb/RecordOperations.h"

#include <QString>

#include <optional>

// The messages of the record dialogs, word for word. Each mapping gives the one
// message a dialog shows for a result, or none when the dialog stays silent.

// "Configuration database does not exit or an error occured!"
QString DatabaseNotOpenedMessage();
// "Please select a configuration record!": Load or Delete with no record chosen.
QString NoRecordChosenMessage();
// "Please select a configuration database!": Enter in a database list with none chosen.
QString NoDatabaseChosenMessage();

// "Configuration record NAME already exists: replace it?"
QString ReplaceRecordQuestion(const QString &typedName);
// Asked before a delete of one of several records that share a name; `chosen` is its list entry.
QString DeleteSharedNameQuestion(const QString &recordName, int sharing, const QString &chosen);

// Outcomes Saved and StepFailed reached the insert: the save dialog has closed by then.
// NameTaken has no message: the save dialog asks instead.
std::optional<QString> SaveMessage(const SaveResult &result, const QString &typedName);
// The delete dialog stays open whatever the outcome; it refills its list.
std::optional<QString> DeleteMessage(const DeleteResult &result, const QString &recordName);
// Done and StepFailed reached the lookup: the load dialog has closed by then and
// the pane shows the record's text, or stays empty without a record.
std::optional<QString> LoadMessage(const LoadResult &result, const QString &recordName);
// The list shows the names read, whatever the outcome.
std::optional<QString> RecordListMessage(const RecordNamesResult &result);
