#pragma once

#include "ConfigDiff.h"

#include <QByteArray>

// The difference as a unified diff: "--- oldLabel", "+++ newLabel", then each
// hunk with its "@@ -a,b +c,d @@" header and its " ", "-", "+" lines. Empty for
// identical texts.
// "@@ -oldStart,oldCount +newStart,newCount @@", without a line end.
QByteArray HunkHeader(const DiffHunk &hunk);

QByteArray RenderUnifiedDiff(const ConfigDiff &diff, const QByteArray &oldLabel, const QByteArray &newLabel);
