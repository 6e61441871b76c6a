#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"

#include <gtest/gtest.h>

// Lets failed expectations print highlights readably.
void PrintTo(const TextDocument::Highlight &h, std::ostream *out)
{
    *out << "{" << h.start << "," << h.length << "," << h.bold << "," << h.color << "}";
}

namespace {

struct Rule {
    QString name;
    QString expression = {};
    int32_t color = 0;
    bool bold = false;
    bool duplicate = false;
    bool firstWord = false;
    bool sum = false;
};

using Highlight = TextDocument::Highlight;

class AnalysisEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKeywordTable();
        ClearStatistics();
    }
    void TearDown() override { SetUp(); }

    static void Add(const Rule &rule)
    {
        auto k = NewKeyword();
        k->Name = rule.name;
        k->Expression = rule.expression;
        k->Color = rule.color;
        k->Bold = rule.bold;
        k->Duplicate = rule.duplicate;
        k->FirstWord = rule.firstWord;
        k->Sum = rule.sum;
        AppendKeyword(std::move(k));
    }

    static TextDocument Doc(const QStringList &lines) { return TextDocument(lines.join('\n')); }
};

TEST_F(AnalysisEngineTest, FirstWordCountsOnlyANameAtTheLinesFirstCharacter)
{
    Add({.name = "hostname", .bold = true, .firstWord = true});
    auto doc = Doc({"hostname core1", " hostname x"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 1);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 8, true, 0}}));
}

TEST_F(AnalysisEngineTest, LineCountsOnceAndOnlyTheFirstOccurrenceIsHighlighted)
{
    Add({.name = "interface", .expression = "^interface", .color = 255, .duplicate = true});
    auto doc = Doc({"interface Vlan1 ! interface"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 1);
    EXPECT_EQ(KeywordTable[0]->DuplicateLines[0], "interface Vlan1 ! interface");
    EXPECT_TRUE(KeywordTable[0]->DuplicateLines[1].isEmpty());
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 9, false, 255}}));
}

TEST_F(AnalysisEngineTest, ExpressionMatchWithoutTheNameCountsButHighlightsNothing)
{
    Add({.name = "port", .expression = "^interface", .duplicate = true});
    auto doc = Doc({"interface Gi0/1"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 1);
    EXPECT_EQ(KeywordTable[0]->DuplicateLines[0], "interface Gi0/1");
    EXPECT_TRUE(doc.highlights().empty());
}

TEST_F(AnalysisEngineTest, PositionsCountOneForEachLineBreak)
{
    Add({.name = "vlan", .color = 1});
    auto doc = Doc({"0123456789", "vlan 10", "", "  vlan 20"});
    ApplyKeywords(doc);
    // line 1 starts at 11; line 3 starts at 11 + 8 + 1 = 20
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{11, 4, false, 1}, {22, 4, false, 1}}));
}

TEST_F(AnalysisEngineTest, PositionsAcrossCrLfAndSurrogatePairsFollowTheUtf16Text)
{
    Add({.name = "x", .color = 1});
    TextDocument doc(QString::fromUtf8("\U0001F600a\r\nbx"));
    ApplyKeywords(doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{5, 1, false, 1}}));
}

TEST_F(AnalysisEngineTest, OverlappingRulesApplyInTableOrderWithinALine)
{
    Add({.name = "ip", .color = 255, .bold = true});
    Add({.name = "ip", .color = 0});
    Add({.name = "address", .color = 0xFF0000});
    Add({.name = "ip address", .color = 0xFF0000});
    auto doc = Doc({" ip address 10.0.0.1"});
    ApplyKeywords(doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{
                                    {1, 2, true, 255}, {1, 2, false, 0}, {4, 7, false, 0xFF0000}, {1, 10, false, 0xFF0000}}));
}

TEST_F(AnalysisEngineTest, FirstWordRuleAfterALaterMatchStartsAtTheLine)
{
    Add({.name = "shutdown", .color = 1});
    Add({.name = "no", .color = 2, .firstWord = true});
    auto doc = Doc({"x", "no shutdown"});
    ApplyKeywords(doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{5, 8, false, 1}, {2, 2, false, 2}}));
}

TEST_F(AnalysisEngineTest, EmptyNameNeverMatchesAsPlainTextNorAsFirstWord)
{
    Add({.name = ""});
    Add({.name = "", .expression = ".", .firstWord = true});
    Add({.name = "", .expression = "."});
    auto doc = Doc({"a", "b"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 0);
    EXPECT_EQ(KeywordTable[1]->MatchCount, 0);
    EXPECT_EQ(KeywordTable[2]->MatchCount, 2);
    EXPECT_TRUE(doc.highlights().empty());
}

TEST_F(AnalysisEngineTest, NameComparisonIsCaseSensitiveAndExpressionsToo)
{
    Add({.name = "Vlan"});
    Add({.name = "vlan", .expression = "^VLAN"});
    auto doc = Doc({"vlan 1", "VLAN 2"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 0);
    EXPECT_EQ(KeywordTable[1]->MatchCount, 1);
}

TEST_F(AnalysisEngineTest, TreeListsMatchedRulesWithCollectedLinesInDocumentOrder)
{
    Add({.name = "shutdown", .duplicate = true, .sum = true});
    Add({.name = "never"});
    Add({.name = "hostname"});
    auto doc = Doc({"hostname a", "1", "2", " shutdown 3", "4", "5", "6", "7", " shutdown 8", " shutdown 9"});
    TextTree tree;
    RunAnalysis(doc, tree, "Default Mode");
    EXPECT_EQ(tree.outline(), (QStringList{"Default Mode", "  shutdown", "     shutdown 3", "     shutdown 8",
                                           "     shutdown 9", "  hostname"}));
    EXPECT_TRUE(tree.rootExpanded());
    EXPECT_EQ(KeywordCount, 0);
    ASSERT_EQ(StatCount, 3);
    EXPECT_EQ(StatTable[0].Name, "shutdown");
    EXPECT_EQ(StatTable[0].Count, 3);
}

TEST_F(AnalysisEngineTest, CollectedEmptyLineEndsTheTreeList)
{
    Add({.name = "end", .expression = "^$|^end", .duplicate = true, .sum = true});
    auto doc = Doc({"end", "", "end"});
    TextTree tree;
    RunAnalysis(doc, tree, "Self Defined Mode");
    EXPECT_EQ(StatTable[0].Count, 3);
    EXPECT_EQ(tree.outline(), (QStringList{"Self Defined Mode", "  end", "    end"}));
}

TEST_F(AnalysisEngineTest, LinesBeyondTheCollectionAreCountedNotCollected)
{
    Add({.name = "x", .duplicate = true, .sum = true});
    QStringList lines;
    for (int i = 0; i < 1005; ++i)
        lines << QString("x%1").arg(i);
    auto doc = Doc(lines);
    TextTree tree;
    RunAnalysis(doc, tree, "Default Mode");
    EXPECT_EQ(StatTable[0].Count, 1005);
    ASSERT_EQ(tree.nodes().size(), 2u + 1000u);
    EXPECT_EQ(tree.nodes().back().text, "x999");
}

TEST_F(AnalysisEngineTest, InvalidExpressionInTheThirdRuleStopsOnTheFirstLine)
{
    Add({.name = "sum", .sum = true});
    TextDocument previousRunDoc("sum");
    TextTree tree;
    RunAnalysis(previousRunDoc, tree, "Default Mode");
    const QStringList previousTree = tree.outline();

    Add({.name = "a", .color = 1});
    Add({.name = "b", .color = 2});
    Add({.name = "c", .expression = "(unbalanced"});
    auto doc = Doc({"a b c", "a b c"});
    try {
        RunAnalysis(doc, tree, "Default Mode");
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().contains("(unbalanced")) << e.what();
    }
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 1, false, 1}, {2, 1, false, 2}}));
    EXPECT_EQ(tree.outline(), previousTree);
    EXPECT_EQ(StatCount, 1);
    EXPECT_EQ(StatTable[0].Count, 1);
    EXPECT_EQ(KeywordCount, 3);  // left for the next producer's reset
}

TEST_F(AnalysisEngineTest, InvalidExpressionInAnEmptyDocumentIsNoError)
{
    Add({.name = "c", .expression = "(unbalanced", .sum = true});
    TextDocument doc("");
    TextTree tree;
    tree.addRoot("kept");
    RunAnalysis(doc, tree, "Default Mode");
    EXPECT_EQ(tree.outline(), QStringList{"kept"});
    EXPECT_FALSE(tree.rootExpanded());
    ASSERT_EQ(StatCount, 1);
    EXPECT_EQ(StatTable[0].Count, 0);
}

TEST_F(AnalysisEngineTest, EmptyRuleTableOnATextGivesTheRootAlone)
{
    auto doc = Doc({"hostname a"});
    TextTree tree;
    RunAnalysis(doc, tree, "Import Script Template");
    EXPECT_EQ(tree.outline(), QStringList{"Import Script Template"});
    EXPECT_TRUE(doc.highlights().empty());
    EXPECT_EQ(StatCount, 0);
}

TEST_F(AnalysisEngineTest, PathologicalExpressionFailsInsteadOfHanging)
{
    Add({.name = "a", .expression = "(a*)*(b)*(a*)*(b)*(a*)*c"});
    auto doc = Doc({QString(5000, 'a')});
    EXPECT_THROW(ApplyKeywords(doc), AnalysisError);
}

TEST_F(AnalysisEngineTest, MegabyteLineIsSearchedOnce)
{
    Add({.name = "needle", .expression = "needle$", .sum = true});
    auto doc = Doc({QString(1 << 20, 'x') + "needle"});
    ApplyKeywords(doc);
    EXPECT_EQ(KeywordTable[0]->MatchCount, 1);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{1 << 20, 6, false, 0}}));
}

} // namespace
