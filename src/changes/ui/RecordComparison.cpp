#include "changes/ui/RecordComparison.h"

#include "changes/CompareConfigurations.h"

#include <algorithm>

namespace {

// As much of the surroundings as a unified diff shows.
constexpr int ContextLines = 3;

int LineCount(const QByteArray &text)
{
    return static_cast<int>(text.count('\n')) + (text.endsWith('\n') || text.isEmpty() ? 0 : 1);
}

} // namespace

ChangedLines CompareChangedLines(const QByteArray &oldText, const QByteArray &newText,
                                 const VolatileLines &volatileLines)
{
    ConfigDiff diff = CompareConfigurations(oldText, newText, volatileLines, ContextLines);
    ChangedLines changes;
    changes.added = diff.added;
    changes.removed = diff.removed;
    changes.rows = RowsOf(std::move(diff));
    // Every line's number, not just the shown ones', so the number columns keep their width when every line shows.
    changes.rows.highestLine = std::max(LineCount(oldText), LineCount(newText));
    return changes;
}

DiffRows CompareAllLines(const QByteArray &oldText, const QByteArray &newText, const VolatileLines &volatileLines)
{
    return RowsOf(CompareConfigurations(oldText, newText, volatileLines, AllContextLines));
}
