#pragma once

#include "confdb/RecordOperations.h"
#include "confdb/RecordSummaries.h"

#include <QString>

#include <optional>

// What the comparison windows tell the user, in the record dialogs' words where
// they have some.

// The record list of a database could not be read, or only in part.
std::optional<QString> RecordSummariesMessage(const RecordSummariesResult &result);
// The record could not be read; none when it was.
std::optional<QString> RecordReadMessage(const LoadResult &result, const QString &databaseName,
                                         const QString &recordName);

// "+N −M", as the run log counts a change.
QString DiffCountsText(int added, int removed);
QString IdenticalText();
