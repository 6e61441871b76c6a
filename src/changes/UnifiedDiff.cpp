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

QByteArray RenderUnifiedDiff(const ConfigDiff &diff, const QByteArray &oldLabel, const QByteArray &newLabel)
{
    if (diff.identical())
        return {};
    QByteArray out;
    out.append("--- ").append(oldLabel).append('\n');
    out.append("+++ ").append(newLabel).append('\n');
    for (const DiffHunk &hunk : diff.hunks) {
        out.append("@@ -")
            .append(QByteArray::number(hunk.oldStart))
            .append(',')
            .append(QByteArray::number(hunk.oldCount))
            .append(" +")
            .append(QByteArray::number(hunk.newStart))
            .append(',')
            .append(QByteArray::number(hunk.newCount))
            .append(" @@\n");
        for (const DiffLine &line : hunk.lines)
            out.append(Marker(line.kind)).append(line.text).append('\n');
    }
    return out;
}
