#include "analysis/Keyword.h"

#include <gtest/gtest.h>

namespace {

class KeywordTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKeywordTable();
        ClearStatistics();
    }
    void TearDown() override { SetUp(); }

    static void Add(const QString &name, bool sum, int matches)
    {
        auto keyword = NewKeyword();
        keyword->Name = name;
        keyword->Sum = sum;
        keyword->MatchCount = matches;
        AppendKeyword(std::move(keyword));
    }
};

TEST_F(KeywordTableTest, NewKeywordHasEmptyDefaultsAndThousandSlots)
{
    const auto keyword = NewKeyword();
    EXPECT_EQ(keyword->MatchCount, 0);
    EXPECT_TRUE(keyword->Name.isEmpty());
    EXPECT_TRUE(keyword->Expression.isEmpty());
    EXPECT_EQ(keyword->Color, 0);
    EXPECT_FALSE(keyword->Bold || keyword->Duplicate || keyword->FirstWord || keyword->Sum);
    ASSERT_EQ(keyword->DuplicateLines.size(), 1000u);
    for (const QString &line : keyword->DuplicateLines)
        EXPECT_TRUE(line.isEmpty());
}

TEST_F(KeywordTableTest, SnapshotKeepsSlotsOfRulesWithoutSumAsEmptyEntries)
{
    Add("interface", false, 12);
    Add("hostname", true, 1);
    Add("shutdown", false, 3);
    SnapshotStatistics();
    ASSERT_EQ(StatCount, 3);
    EXPECT_TRUE(StatTable[0].Name.isEmpty());
    EXPECT_EQ(StatTable[0].Count, 0);
    EXPECT_EQ(StatTable[1].Name, "hostname");
    EXPECT_EQ(StatTable[1].Count, 1);
    EXPECT_TRUE(StatTable[2].Name.isEmpty());

    ReleaseKeywords();
    EXPECT_EQ(KeywordCount, 0);
    EXPECT_EQ(StatCount, 3);
    EXPECT_EQ(StatTable[1].Name, "hostname");
}

TEST_F(KeywordTableTest, StatisticsRowsListNonZeroCountsNumberedWithoutGaps)
{
    Add("interface", true, 12);
    Add("shutdown", false, 3);
    Add("vlan", true, 0);
    Add("hostname", true, 1);
    SnapshotStatistics();
    const auto rows = StatisticsRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Id, 1);
    EXPECT_EQ(rows[0].Name, "interface");
    EXPECT_EQ(rows[0].Count, 12);
    EXPECT_EQ(rows[1].Id, 2);
    EXPECT_EQ(rows[1].Name, "hostname");
    EXPECT_EQ(rows[1].Count, 1);
    EXPECT_EQ(StatTable[2].Name, "vlan");  // a Sum rule without matches keeps its entry
}

TEST_F(KeywordTableTest, ClearStatisticsEmptiesOnlyTheLastRunsEntries)
{
    StatTable[7] = {"older", 9};  // beyond this run's count: left alone
    for (int i = 0; i < 5; ++i)
        Add(QString("k%1").arg(i), true, i + 1);
    SnapshotStatistics();
    ClearStatistics();
    EXPECT_EQ(StatCount, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(StatTable[i].Name.isEmpty());
        EXPECT_EQ(StatTable[i].Count, 0);
    }
    EXPECT_EQ(StatTable[7].Name, "older");
    StatTable[7] = {};
}

TEST_F(KeywordTableTest, RuleBeyondCapacityIsDroppedAndCounted)
{
    for (int i = 0; i < KeywordCapacity + 3; ++i)
        Add(QString("k%1").arg(i), false, 0);
    EXPECT_EQ(KeywordCount, KeywordCapacity);
    EXPECT_EQ(DroppedKeywordCount, 3);
    EXPECT_EQ(KeywordTable[KeywordCapacity - 1]->Name, "k99");
    ResetKeywordTable();
    EXPECT_EQ(DroppedKeywordCount, 0);
}

} // namespace
