#pragma once

#include <QByteArray>

#include <vector>

// The difference between two configuration texts, line by line. Line numbers
// count from 1 in the texts as given (volatile lines left out of the comparison
// still count), 0 where a line has no place on that side.
enum class DiffLineKind { Kept, Removed, Added };

struct DiffLine {
    DiffLineKind kind = DiffLineKind::Kept;
    int oldLine = 0;
    int newLine = 0;
    QByteArray text;  // without its line end
};

struct DiffHunk {
    int oldStart = 0;  // first line of the hunk on each side, as a unified diff header names it
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;
    std::vector<DiffLine> lines;
};

struct ConfigDiff {
    std::vector<DiffHunk> hunks;
    int added = 0;
    int removed = 0;

    bool identical() const { return added == 0 && removed == 0; }
};
