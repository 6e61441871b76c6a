#pragma once

#include "analysis/Keyword.h"

#include <QString>

#include <cstdint>
#include <vector>

// What one rule found in a document.
struct KeywordMatches {
    QString Name;
    int32_t MatchCount = 0;
    // The first Keyword::MaxDuplicateLines matching lines of a Duplicate rule,
    // in document order; a rule without Duplicate keeps none.
    std::vector<QString> DuplicateLines;
};

// What an analysis of one document with one rule set found; the highlights
// went to the document. Empty before any analysis.
struct AnalysisResult {
    // One entry per rule, in table order.
    std::vector<KeywordMatches> Matches;
    // One entry per rule: the name and count of a Sum rule, an empty entry otherwise.
    std::vector<StatEntry> StatTable;

    int StatCount() const { return static_cast<int>(StatTable.size()); }
    // The entries with a non-zero count, numbered from 1 in table order.
    std::vector<StatRow> StatisticsRows() const;
};
