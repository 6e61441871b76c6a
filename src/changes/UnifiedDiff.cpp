#include "changes/UnifiedDiff.h"

namespace {

char Marker(DiffLineKind kind)
{
    switch (kind) {
    case DiffLineKind::Removed:
        return '-';
    case DiffLineKind::Added:
        return '+';
    case DiffLineKind::Kept:
        break;
    }
    return ' ';
}

} // namespace

QByteArray HunkHeader(const DiffHunk &hunk)
{
    return "@@ -" + QByteArray::number(hunk.oldStart) + ',' + QByteArray::number(hunk.oldCount) + " +"
           + QByteArray::number(hunk.newStart) + ',' + QByteArray::number(hunk.newCount) + " @@";
}

QByteArray RenderUnifiedDiff(const ConfigDiff &diff, const QByteArray &oldLabel, const QByteArray &newLabel)
{
    if (diff.identical())
        return {};
    QByteArray out;
    out.append("--- ").append(oldLabel).append('\n');
    out.append("+++ ").append(newLabel).append('\n');
    for (const DiffHunk &hunk : diff.hunks) {
        out.append(HunkHeader(hunk)).append('\n');
        for (const DiffLine &line : hunk.lines)
            out.append(Marker(line.kind)).append(line.text).append('\n');
    }
    return out;
}
