#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One keyword rule with its results for the current run.
struct Keyword {
    static constexpr int MaxDuplicateLines = 1000;

    int32_t MatchCount = 0;
    QString Name;
    QString Expression;
    int32_t Color = 0;  // red in the lowest byte; 0 means "leave the colour alone"
    bool Bold = false;
    bool Duplicate = false;
    bool FirstWord = false;
    bool Sum = false;
    std::vector<QString> DuplicateLines = std::vector<QString>(MaxDuplicateLines);
};

struct StatEntry {
    QString Name;
    int32_t Count = 0;
};

// One row of the statistics as the statistics dialog lists it.
struct StatRow {
    int Id;
    QString Name;
    int32_t Count;
};

constexpr int KeywordCapacity = 100;
constexpr int32_t SystemWindowTextColor = static_cast<int32_t>(0xFF000008u);

// The analysis state, one per thread: the windows use the GUI thread's, and
// each worker of the fleet audit runs the rules on a table of its own.
extern thread_local std::array<std::unique_ptr<Keyword>, KeywordCapacity> KeywordTable;
extern thread_local int KeywordCount;
// Rules a producer offered after the table was full, since its last reset.
extern thread_local int DroppedKeywordCount;
extern thread_local std::array<StatEntry, KeywordCapacity> StatTable;
extern thread_local int StatCount;

std::unique_ptr<Keyword> NewKeyword();
// Appends at slot KeywordCount; a rule beyond the capacity is dropped and counted.
bool AppendKeyword(std::unique_ptr<Keyword> keyword);
// The reset every producer starts with: releases the rules and the dropped count.
void ResetKeywordTable();
void ReleaseKeywords();
void SnapshotStatistics();
void ClearStatistics();
// The entries with a non-zero count, numbered from 1 in table order.
std::vector<StatRow> StatisticsRows();
