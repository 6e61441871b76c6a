#pragma once

#include <QStringView>

#include <optional>

// The characters of one line of the pane's text, its line end not included.
struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Line `lineNumber` (from 1) of the text, for marking a search hit; none when the
// text has fewer lines (the record changed or is gone since the search).
std::optional<LineSpan> LineSpanOf(QStringView text, int lineNumber);
