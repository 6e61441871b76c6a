/*
 * Checks the rule table and the analysis result without running an analysis. Results are put
 * together by hand from name, count and statistics flag, then read back as numbered rows. The
 * table tests cover the capacity limit, the independence of copies and the copy that collects no
 * lines.
 */
#include "analysis/AnalysisResult.h"
#include "analysis/Keyword.h"
#include "analysis/KeywordRules.h"

#include <gtest/gtest.h>

namespace {

Keyword Named(const QString &name)
{
    Keyword keyword;
    keyword.Name = name;
    return keyword;
}

// A result as an analysis leaves it: per rule its name, count and statistics entry.
struct Counted {
    QString name;
    bool sum;
    int matches;
};

AnalysisResult ResultOf(const std::vector<Counted> &rules)
{
    AnalysisResult result;
    for (const Counted &rule : rules) {
        result.Matches.push_back({rule.name, rule.matches, {}});
        // A rule without statistics still adds an empty entry, which keeps StatTable in step with
        // Matches by index.
        result.StatTable.push_back(rule.sum ? StatEntry{rule.name, rule.matches} : StatEntry{});
    }
    return result;
}

TEST(KeywordTableTest, NewKeywordHasEmptyDefaults)
{
    const Keyword keyword;
    EXPECT_TRUE(keyword.Name.isEmpty());
    EXPECT_TRUE(keyword.Expression.isEmpty());
    EXPECT_EQ(keyword.Color, 0);
    EXPECT_FALSE(keyword.Bold || keyword.Duplicate || keyword.FirstWord || keyword.Sum);
    EXPECT_EQ(Keyword::MaxDuplicateLines, 1000);
}

TEST(KeywordTableTest, StatisticsRowsListNonZeroCountsNumberedWithoutGaps)
{
    const AnalysisResult result =
        ResultOf({{"interface", true, 12}, {"shutdown", false, 3}, {"vlan", true, 0}, {"hostname", true, 1}});
    // "shutdown" has no statistics entry and "vlan" has a count of zero, so both are left out and
    // "hostname", the fourth rule, gets Id 2.
    const auto rows = result.StatisticsRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Id, 1);
    EXPECT_EQ(rows[0].Name, "interface");
    EXPECT_EQ(rows[0].Count, 12);
    EXPECT_EQ(rows[1].Id, 2);
    EXPECT_EQ(rows[1].Name, "hostname");
    EXPECT_EQ(rows[1].Count, 1);
    EXPECT_EQ(result.StatCount(), 4);
    EXPECT_EQ(result.StatTable[2].Name, "vlan");  // a Sum rule without matches keeps its entry
    EXPECT_TRUE(AnalysisResult{}.StatisticsRows().empty());
}

TEST(KeywordTableTest, RuleBeyondCapacityIsDroppedAndCounted)
{
    KeywordRules rules;
    // Appending returns false once the table is full: k0 to k99 go in, and k100 to k102 are
    // refused and counted as dropped.
    for (int i = 0; i < KeywordCapacity + 3; ++i)
        EXPECT_EQ(rules.AppendKeyword(Named(QString("k%1").arg(i))), i < KeywordCapacity);
    EXPECT_EQ(rules.KeywordCount(), KeywordCapacity);
    EXPECT_EQ(rules.DroppedKeywordCount(), 3);
    EXPECT_EQ(rules.KeywordTable()[KeywordCapacity - 1].Name, "k99");
    EXPECT_EQ(KeywordRules().DroppedKeywordCount(), 0);
}

TEST(KeywordTableTest, CopiesAreIndependentAndCountingCopiesCollectNoLines)
{
    KeywordRules rules;
    Keyword duplicate = Named("interface");
    duplicate.Duplicate = true;
    rules.AppendKeyword(duplicate);
    KeywordRules copy = rules;
    copy.AppendKeyword(Named("vlan"));
    EXPECT_EQ(rules.KeywordCount(), 1);
    EXPECT_EQ(copy.KeywordCount(), 2);

    // The flag is cleared in the returned copy alone; the source table keeps it.
    const KeywordRules counting = rules.WithoutDuplicateLines();
    EXPECT_FALSE(counting.KeywordTable()[0].Duplicate);
    EXPECT_EQ(counting.KeywordTable()[0].Name, "interface");
    EXPECT_TRUE(rules.KeywordTable()[0].Duplicate);
}

} // namespace
