#pragma once

#include "confdb/RecordOperations.h"

#include <QByteArray>

#include <optional>

// The text of the record a load gave, or nothing when it gave none: compared in
// an assertion, a missing record then fails it with a message rather than
// crashing the test run.
inline std::optional<QByteArray> LoadedText(const LoadResult &loaded)
{
    if (!loaded.record)
        return std::nullopt;
    return loaded.record->text;
}
