#pragma once

#include "ConfigDiff.h"

#include <QByteArray>

// The difference as a unified diff: "--- oldLabel", "+++ newLabel", then each
// hunk with its "@@ -a,b +c,d @@" header and its " ", "-", "+" lines. Empty for
// identical texts.
// "@@ -oldStart,oldCount +newStart,newCount @@", without a line end.
QByteArray HunkHeader(const DiffHunk &hunk);

// The diff as `patch` applies it to `before`: lines left out of the comparison
// inside a hunk stand in it as context from `before`, and every header counts
// the lines its hunk shows, its new start being where the hunk lands in the
// patched text.
ConfigDiff PatchableDiff(const ConfigDiff &diff, const QByteArray &before);

QByteArray RenderUnifiedDiff(const ConfigDiff &diff, const QByteArray &oldLabel, const QByteArray &newLabel);
