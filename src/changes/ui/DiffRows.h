#pragma once

#include "changes/ConfigDiff.h"

#include <QByteArray>

#include <vector>

// The rows a comparison window lists: each hunk's header, then its lines.
enum class DiffRowKind { HunkHeader, Kept, Removed, Added };

struct DiffRow {
    DiffRowKind kind = DiffRowKind::Kept;
    int oldLine = 0;  // 0: no line on that side (and always on a header)
    int newLine = 0;
    QByteArray text;  // a header's "@@ -a,b +c,d @@", or the line without its line end
};

struct DiffRows {
    std::vector<DiffRow> rows;
    // The first row of each change: a run of removed and added lines with no kept line or header inside.
    std::vector<int> changeStarts;
    // To size the columns without reading every row.
    qsizetype longestText = 0;  // in bytes
    int highestLine = 0;
};

// Takes the lines out of `diff`.
DiffRows RowsOf(ConfigDiff &&diff);
