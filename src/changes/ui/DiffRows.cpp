/*
 * Flattens the hunks of a diff into one list of rows, noting on the way where each change starts
 * and the largest sizes.
 */
#include "changes/ui/DiffRows.h"

#include "changes/UnifiedDiff.h"

#include <algorithm>

namespace {

DiffRowKind RowKind(DiffLineKind kind)
{
    switch (kind) {
    case DiffLineKind::Removed:
        return DiffRowKind::Removed;
    case DiffLineKind::Added:
        return DiffRowKind::Added;
    case DiffLineKind::Kept:
        break;
    }
    return DiffRowKind::Kept;
}

bool IsChange(DiffRowKind kind)
{
    return kind == DiffRowKind::Removed || kind == DiffRowKind::Added;
}

} // namespace

DiffRows RowsOf(ConfigDiff &&diff)
{
    DiffRows result;
    std::size_t rowCount = 0;
    for (const DiffHunk &hunk : diff.hunks)
        rowCount += hunk.lines.size() + 1;
    result.rows.reserve(rowCount);

    for (DiffHunk &hunk : diff.hunks) {
        result.rows.push_back(DiffRow{DiffRowKind::HunkHeader, 0, 0, HunkHeader(hunk)});
        for (DiffLine &line : hunk.lines) {
            const DiffRowKind kind = RowKind(line.kind);
            // The header pushed above guarantees a row before this one and ends any run from the
            // last hunk. With header, kept, removed and added at rows 0 to 3, only row 2 is a
            // start; size() is the index the line is about to take.
            if (IsChange(kind) && !IsChange(result.rows.back().kind))
                result.changeStarts.push_back(static_cast<int>(result.rows.size()));
            // Has to precede the move of the text below.
            result.longestText = std::max(result.longestText, line.text.size());
            result.highestLine = std::max({result.highestLine, line.oldLine, line.newLine});
            result.rows.push_back(DiffRow{kind, line.oldLine, line.newLine, std::move(line.text)});
        }
    }
    return result;
}
