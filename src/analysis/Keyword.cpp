/*
 * Keeps a fixed table of rules and the statistics taken from it, both separate for each thread.
 * Rules fill the slots from 0, and the table owns them until ReleaseKeywords. SnapshotStatistics
 * copies names and counts, so StatisticsRows can still list them after the rules are gone.
 */
#include "analysis/Keyword.h"

thread_local std::array<std::unique_ptr<Keyword>, KeywordCapacity> KeywordTable;
thread_local int KeywordCount = 0;
thread_local int DroppedKeywordCount = 0;
thread_local std::array<StatEntry, KeywordCapacity> StatTable;
thread_local int StatCount = 0;

std::unique_ptr<Keyword> NewKeyword()
{
    return std::make_unique<Keyword>();
}

bool AppendKeyword(std::unique_ptr<Keyword> keyword)
{
    if (KeywordCount >= KeywordCapacity) {
        ++DroppedKeywordCount;
        return false;
    }
    KeywordTable[KeywordCount++] = std::move(keyword);
    return true;
}

void ResetKeywordTable()
{
    ReleaseKeywords();
    DroppedKeywordCount = 0;
}

void ReleaseKeywords()
{
    for (int i = 0; i < KeywordCount; ++i)
        KeywordTable[i].reset();
    KeywordCount = 0;
}

void SnapshotStatistics()
{
    StatCount = KeywordCount;
    for (int i = 0; i < StatCount; ++i) {
        const Keyword &keyword = *KeywordTable[i];
        // Slots stay aligned with the rule table; a rule without Sum leaves an empty entry, which
        // StatisticsRows skips for its zero count.
        StatTable[i] = keyword.Sum ? StatEntry{keyword.Name, keyword.MatchCount} : StatEntry{};
    }
}

void ClearStatistics()
{
    for (int i = 0; i < StatCount; ++i)
        StatTable[i] = StatEntry{};
    StatCount = 0;
}

std::vector<StatRow> StatisticsRows()
{
    std::vector<StatRow> rows;
    for (int i = 0; i < StatCount; ++i) {
        if (StatTable[i].Count != 0)
            rows.push_back({static_cast<int>(rows.size()) + 1, StatTable[i].Name, StatTable[i].Count});
    }
    return rows;
}
