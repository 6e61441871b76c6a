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

// Outcomes Saved and StepFailed reached the insert: the save dialog has closed by then.
std::optional<QString> SaveMessage(const SaveResult &result, const QString &typedName);
// The delete dialog stays open whatever the outcome; it refills its list.
std::optional<QString> DeleteMessage(const DeleteResult &result, const QString &recordName);
// Done and StepFailed reached the lookup: the load dialog has closed by then and
// the pane shows the record's text, or stays empty without a record.
std::optional<QString> LoadMessage(const LoadResult &result, const QString &recordName);
// The list shows the names read, whatever the outcome.
std::optional<QString> RecordListMessage(const RecordNamesResult &result);
