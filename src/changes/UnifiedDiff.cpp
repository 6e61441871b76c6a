/*
 * Turns a line diff into unified diff text, and can first rebuild its hunks so that they fit the
 * original text. The rebuilding puts back old lines the comparison left out and recounts both
 * sides, since a patch has to find its context unbroken. Rendering prints the hunks as they are
 * given, so a diff meant for patching goes through PatchableDiff first.
 */
#include "changes/UnifiedDiff.h"

#include "changes/ConfigLines.h"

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

ConfigDiff PatchableDiff(const ConfigDiff &diff, const QByteArray &before)
{
    // Must be the text the old side of the diff came from: old line numbers index these lines
    // unchecked.
    const std::vector<QByteArrayView> beforeLines = ConfigLines(before);
    ConfigDiff patchable{{}, diff.added, diff.removed};
    int shift = 0;  // lines the hunks before have added to the patched text
    for (const DiffHunk &hunk : diff.hunks) {
        DiffHunk shown;
        int previousOld = 0;
        for (const DiffLine &line : hunk.lines) {
            for (int hidden = previousOld + 1; previousOld > 0 && line.oldLine > 0 && hidden < line.oldLine; ++hidden)
                shown.lines.push_back(
                    {DiffLineKind::Kept, hidden, 0, beforeLines[static_cast<size_t>(hidden - 1)].toByteArray()});
            shown.lines.push_back(line);
            if (line.oldLine > 0) {
                previousOld = line.oldLine;
                if (shown.oldStart == 0)
                    shown.oldStart = line.oldLine;
            }
        }
        for (const DiffLine &line : shown.lines) {
            shown.oldCount += line.kind != DiffLineKind::Added;
            shown.newCount += line.kind != DiffLineKind::Removed;
        }
        if (shown.oldCount == 0)
            shown.oldStart = hunk.oldStart;  // the line after which the added lines go
        // An empty side names the line before it; a side with lines, its first line.
        const int firstOld = shown.oldCount == 0 ? shown.oldStart + 1 : shown.oldStart;
        shown.newStart = firstOld + shift - (shown.newCount == 0 ? 1 : 0);
        shift += shown.newCount - shown.oldCount;
        patchable.hunks.push_back(std::move(shown));
    }
    return patchable;
}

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
