/*
 * Runs keyword analysis on small texts held in memory and checks what it leaves. Tests add rules
 * to the fixture's table, build a document and pass both to ApplyKeywords, which returns counts
 * and collected lines and puts highlights into the document, or to RunAnalysis, which also fills a
 * tree. Results are read by rule index, so the order of the Add calls matters. Highlight positions
 * count from the start of the whole text, not of the line.
 */
#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/KeywordRules.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"

#include <gtest/gtest.h>

#include <thread>

// Lets failed expectations print highlights readably.
void PrintTo(const TextDocument::Highlight &h, std::ostream *out)
{
    *out << "{" << h.start << "," << h.length << "," << h.bold << "," << h.color << "}";
}

namespace {

// Designated initialisers must follow the order of these fields; the defaults let a test name just
// the settings it is about.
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
    void Add(const Rule &rule)
    {
        Keyword k;
        k.Name = rule.name;
        k.Expression = rule.expression;
        k.Color = rule.color;
        k.Bold = rule.bold;
        k.Duplicate = rule.duplicate;
        k.FirstWord = rule.firstWord;
        k.Sum = rule.sum;
        rules.AppendKeyword(std::move(k));
    }

    static TextDocument Doc(const QStringList &lines) { return TextDocument(lines.join('\n')); }

    KeywordRules rules;
};

TEST_F(AnalysisEngineTest, FirstWordCountsOnlyANameAtTheLinesFirstCharacter)
{
    Add({.name = "hostname", .bold = true, .firstWord = true});
    auto doc = Doc({"hostname core1", " hostname x"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 1);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 8, true, 0}}));
}

// The name stands at 0 and again at 18, yet the line adds 1 to the count and gets the one
// highlight at 0.
TEST_F(AnalysisEngineTest, LineCountsOnceAndOnlyTheFirstOccurrenceIsHighlighted)
{
    Add({.name = "interface", .expression = "^interface", .color = 255, .duplicate = true});
    auto doc = Doc({"interface Vlan1 ! interface"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 1);
    EXPECT_EQ(result.Matches[0].DuplicateLines, std::vector<QString>{"interface Vlan1 ! interface"});
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 9, false, 255}}));
}

// The expression decides whether a line counts; the name is looked for separately to place the
// highlight, and this line has no "port" in it.
TEST_F(AnalysisEngineTest, ExpressionMatchWithoutTheNameCountsButHighlightsNothing)
{
    Add({.name = "port", .expression = "^interface", .duplicate = true});
    auto doc = Doc({"interface Gi0/1"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 1);
    EXPECT_EQ(result.Matches[0].DuplicateLines, std::vector<QString>{"interface Gi0/1"});
    EXPECT_TRUE(doc.highlights().empty());
}

TEST_F(AnalysisEngineTest, PositionsCountOneForEachLineBreak)
{
    Add({.name = "vlan", .color = 1});
    auto doc = Doc({"0123456789", "vlan 10", "", "  vlan 20"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    // line 1 starts at 11; line 3 starts at 11 + 8 + 1 = 20
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{11, 4, false, 1}, {22, 4, false, 1}}));
}

// The emoji takes two UTF-16 units, 0 and 1, and the a is at 2. CR LF counts as a single break at
// 3, which puts b at 4 and x at 5.
TEST_F(AnalysisEngineTest, PositionsAcrossCrLfAndSurrogatePairsFollowTheUtf16Text)
{
    Add({.name = "x", .color = 1});
    TextDocument doc(QString::fromUtf8("\U0001F600a\r\nbx"));
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{5, 1, false, 1}}));
}

// Highlights come out in rule order, not sorted by position, and equal or overlapping ranges stay
// separate entries.
TEST_F(AnalysisEngineTest, OverlappingRulesApplyInTableOrderWithinALine)
{
    Add({.name = "ip", .color = 255, .bold = true});
    Add({.name = "ip", .color = 0});
    Add({.name = "address", .color = 0xFF0000});
    Add({.name = "ip address", .color = 0xFF0000});
    auto doc = Doc({" ip address 10.0.0.1"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{
                                    {1, 2, true, 255}, {1, 2, false, 0}, {4, 7, false, 0xFF0000}, {1, 10, false, 0xFF0000}}));
}

TEST_F(AnalysisEngineTest, FirstWordRuleAfterALaterMatchStartsAtTheLine)
{
    Add({.name = "shutdown", .color = 1});
    Add({.name = "no", .color = 2, .firstWord = true});
    auto doc = Doc({"x", "no shutdown"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{5, 8, false, 1}, {2, 2, false, 2}}));
}

// An empty string can be found in any line, so a plain search would count both. Rule 1 stays at 0
// although its expression matches; rule 2 counts by its expression alone but has no text to
// highlight.
TEST_F(AnalysisEngineTest, EmptyNameNeverMatchesAsPlainTextNorAsFirstWord)
{
    Add({.name = ""});
    Add({.name = "", .expression = ".", .firstWord = true});
    Add({.name = "", .expression = "."});
    auto doc = Doc({"a", "b"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 0);
    EXPECT_EQ(result.Matches[1].MatchCount, 0);
    EXPECT_EQ(result.Matches[2].MatchCount, 2);
    EXPECT_TRUE(doc.highlights().empty());
}

TEST_F(AnalysisEngineTest, NameComparisonIsCaseSensitiveAndExpressionsToo)
{
    Add({.name = "Vlan"});
    Add({.name = "vlan", .expression = "^VLAN"});
    auto doc = Doc({"vlan 1", "VLAN 2"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 0);
    EXPECT_EQ(result.Matches[1].MatchCount, 1);
}

// "never" matches nothing and gets no node; "hostname" matches without Duplicate and so has no
// lines below it.
TEST_F(AnalysisEngineTest, TreeListsMatchedRulesWithCollectedLinesInDocumentOrder)
{
    Add({.name = "shutdown", .duplicate = true, .sum = true});
    Add({.name = "never"});
    Add({.name = "hostname"});
    auto doc = Doc({"hostname a", "1", "2", " shutdown 3", "4", "5", "6", "7", " shutdown 8", " shutdown 9"});
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, doc, tree, "Default Mode");
    // Collected lines are indented by four and bring their own leading space, which makes five.
    EXPECT_EQ(tree.outline(), (QStringList{"Default Mode", "  shutdown", "     shutdown 3", "     shutdown 8",
                                           "     shutdown 9", "  hostname"}));
    EXPECT_TRUE(tree.rootExpanded());
    ASSERT_EQ(result.StatCount(), 3);
    EXPECT_EQ(result.StatTable[0].Name, "shutdown");
    EXPECT_EQ(result.StatTable[0].Count, 3);
    // Rules without Sum keep their slots as empty entries.
    EXPECT_TRUE(result.StatTable[2].Name.isEmpty());
    EXPECT_EQ(result.StatTable[2].Count, 0);
    EXPECT_EQ(result.Matches[2].MatchCount, 1);
}

// All three lines match and count, but the tree list stops at the collected empty line, so the
// second "end" is not shown.
TEST_F(AnalysisEngineTest, CollectedEmptyLineEndsTheTreeList)
{
    Add({.name = "end", .expression = "^$|^end", .duplicate = true, .sum = true});
    auto doc = Doc({"end", "", "end"});
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, doc, tree, "Self Defined Mode");
    EXPECT_EQ(result.StatTable[0].Count, 3);
    EXPECT_EQ(tree.outline(), (QStringList{"Self Defined Mode", "  end", "    end"}));
}

// Counting goes on once 1000 lines are collected: x0 to x999 are kept and the last five only raise
// the count.
TEST_F(AnalysisEngineTest, LinesBeyondTheCollectionAreCountedNotCollected)
{
    Add({.name = "x", .duplicate = true, .sum = true});
    QStringList lines;
    for (int i = 0; i < 1005; ++i)
        lines << QString("x%1").arg(i);
    auto doc = Doc(lines);
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, doc, tree, "Default Mode");
    EXPECT_EQ(result.StatTable[0].Count, 1005);
    EXPECT_EQ(result.Matches[0].DuplicateLines.size(), 1000u);
    ASSERT_EQ(tree.nodes().size(), 2u + 1000u);
    EXPECT_EQ(tree.nodes().back().text, "x999");
}

// The error comes when the third rule is tried on the first line. By then rules a and b have added
// their highlights, which stay, while the tree still shows the earlier run.
TEST_F(AnalysisEngineTest, InvalidExpressionInTheThirdRuleStopsOnTheFirstLine)
{
    Add({.name = "sum", .sum = true});
    TextDocument previousRunDoc("sum");
    TextTree tree;
    RunAnalysis(rules, previousRunDoc, tree, "Default Mode");
    const QStringList previousTree = tree.outline();

    // Add appends, so without a new table the "sum" rule would stay in front of these three.
    rules = KeywordRules();
    Add({.name = "a", .color = 1});
    Add({.name = "b", .color = 2});
    Add({.name = "c", .expression = "(unbalanced"});
    auto doc = Doc({"a b c", "a b c"});
    try {
        RunAnalysis(rules, doc, tree, "Default Mode");
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().contains("(unbalanced")) << e.what();
    }
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{0, 1, false, 1}, {2, 1, false, 2}}));
    EXPECT_EQ(tree.outline(), previousTree);
}

// A broken expression raises its error when a line is tried, and an empty text has none to try.
// The tree is left untouched, but the rule still gets its statistics entry.
TEST_F(AnalysisEngineTest, InvalidExpressionInAnEmptyDocumentIsNoError)
{
    Add({.name = "c", .expression = "(unbalanced", .sum = true});
    TextDocument doc("");
    TextTree tree;
    tree.addRoot("kept");
    const AnalysisResult result = RunAnalysis(rules, doc, tree, "Default Mode");
    EXPECT_EQ(tree.outline(), QStringList{"kept"});
    EXPECT_FALSE(tree.rootExpanded());
    ASSERT_EQ(result.StatCount(), 1);
    EXPECT_EQ(result.StatTable[0].Count, 0);
}

TEST_F(AnalysisEngineTest, EmptyRuleTableOnATextGivesTheRootAlone)
{
    auto doc = Doc({"hostname a"});
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, doc, tree, "Import Script Template");
    EXPECT_EQ(tree.outline(), QStringList{"Import Script Template"});
    EXPECT_TRUE(doc.highlights().empty());
    EXPECT_EQ(result.StatCount(), 0);
}

// The text has no c, so the nested stars give a backtracking search a huge number of ways to split
// the a's before it could give up.
TEST_F(AnalysisEngineTest, PathologicalExpressionFailsInsteadOfHanging)
{
    Add({.name = "a", .expression = "(a*)*(b)*(a*)*(b)*(a*)*c"});
    auto doc = Doc({QString(5000, 'a')});
    EXPECT_THROW(ApplyKeywords(rules, doc), AnalysisError);
}

TEST_F(AnalysisEngineTest, MegabyteLineIsSearchedOnce)
{
    Add({.name = "needle", .expression = "needle$", .sum = true});
    auto doc = Doc({QString(1 << 20, 'x') + "needle"});
    const AnalysisResult result = ApplyKeywords(rules, doc);
    EXPECT_EQ(result.Matches[0].MatchCount, 1);
    EXPECT_EQ(doc.highlights(), (std::vector<Highlight>{{1 << 20, 6, false, 0}}));
}

// The threads share one rule table without a lock, so a call must leave nothing behind in it; each
// call has its own document.
TEST_F(AnalysisEngineTest, OneRuleSetAnalysesDocumentsAfreshAndOnSeveralThreadsAtOnce)
{
    Add({.name = "interface", .expression = "^interface", .duplicate = true, .sum = true});
    Add({.name = "shutdown", .sum = true});
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QString("interface Gi0/%1").arg(i) << " shutdown";
    const auto counts = [&](const QStringList &text) {
        auto doc = Doc(text);
        const AnalysisResult result = ApplyKeywords(rules, doc);
        return std::vector<int32_t>{result.Matches[0].MatchCount, result.Matches[1].MatchCount};
    };
    EXPECT_EQ(counts({"interface a"}), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(counts({"interface a"}), (std::vector<int32_t>{1, 0}));

    // Sized before the threads start, so the elements do not move while each thread writes to its
    // own; the joins come before the reads.
    std::vector<std::vector<int32_t>> found(4);
    std::vector<std::thread> threads;
    for (auto &outcome : found)
        threads.emplace_back([&] { outcome = counts(lines); });
    for (auto &thread : threads)
        thread.join();
    for (const auto &outcome : found)
        EXPECT_EQ(outcome, (std::vector<int32_t>{2000, 2000}));
}

} // namespace
