/*
 * Reads the default template, runs it over a sample switch configuration and compares a list of
 * statistics counts exactly. The number of rules, lines and highlights is checked against lower
 * bounds, so additions that leave the listed counts alone still pass.
 */
#include "analysis/AnalysisEngine.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "analysis/TextTree.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The shipped template over the shipped sample: a change to either that loses
// findings shows up here.
TEST(DefaultTemplateTest, FindsTheSamplesWeaknessesAndInventory)
{
    const KeywordRules rules = ReadScriptTemplate(DefaultScriptPath(TESSALY_DATA_DIR));
    EXPECT_GE(rules.KeywordCount(), 25);
    // A template that outgrew the table would lose its last rules without an error, so this count
    // has to be zero.
    EXPECT_EQ(rules.DroppedKeywordCount(), 0);

    TextDocument sample(ReadTextFile(TESSALY_DATA_DIR "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"));
    EXPECT_GE(sample.lineCount(), 1000);
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, sample, tree, "Default Mode");

    std::map<QString, int> counts;
    for (const StatRow &row : result.StatisticsRows())
        counts[row.Name] = row.Count;
    const std::map<QString, int> expected{
        {"enable password", 1},        {"no service password-encryption", 1}, {"password 7", 4},
        {"interface", 167},            {"shutdown", 64},                      {"switchport mode trunk", 28},
        {"Port-channel", 6},           {"channel-group", 16},                 {"vlan", 30},
        {"router", 2},                 {"ip route", 6},                       {"snmp-server community", 3},
        {"community public", 1},       {"transport input", 1},                {"ntp server", 3},
    };
    // Rules with a zero count have no statistics row, and operator[] gives 0 for a missing name,
    // so a lost finding fails as 0 against the expected number.
    for (const auto &[name, count] : expected)
        EXPECT_EQ(counts[name], count) << name.toStdString();

    ASSERT_FALSE(tree.nodes().empty());
    EXPECT_EQ(tree.nodes().front().text, "Default Mode");
    EXPECT_TRUE(tree.rootExpanded());
    EXPECT_GT(sample.highlights().size(), 500u);
}

} // namespace
