#pragma once

#include "ConfigDiff.h"
#include "VolatileLines.h"

#include <QByteArray>

#include <chrono>

// How long the volatile-line expressions may take over one comparison.
inline constexpr std::chrono::milliseconds ComparisonTimeLimit{60'000};

// Sentinel for `contextLines`: every unchanged line is kept in the hunks (one
// hunk for the whole text), as a window showing the unchanged lines needs.
inline constexpr int AllContextLines = -1;

// Compares two configuration texts line by line. Lines end as in the pane (CR
// LF, LF or a lone CR, all alike) and a final line break is no change; lines matching `volatileLines` are left
// out of both sides before comparing. Identical texts give no hunk, whatever
// `contextLines`. Throws VolatileLinesError when the expressions cannot decide
// on a line or take longer than `timeLimit`, std::runtime_error when libgit2
// fails (out of memory).
ConfigDiff CompareConfigurations(const QByteArray &before, const QByteArray &after,
                                 const VolatileLines &volatileLines, int contextLines = 3,
                                 std::chrono::milliseconds timeLimit = ComparisonTimeLimit);
