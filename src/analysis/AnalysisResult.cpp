/*
 * Turns the counts kept per rule into display rows, numbering only those kept, so the ids have no
 * gaps.
 */
#include "analysis/AnalysisResult.h"

std::vector<StatRow> AnalysisResult::StatisticsRows() const
{
    std::vector<StatRow> rows;
    for (const StatEntry &entry : StatTable) {
        if (entry.Count != 0)
            rows.push_back({static_cast<int>(rows.size()) + 1, entry.Name, entry.Count});
    }
    return rows;
}
