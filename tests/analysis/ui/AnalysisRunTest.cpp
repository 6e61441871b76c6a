/*
 * Runs RunAnalysisAndReport with rule tables below, at and above KeywordCapacity and checks the
 * message about dropped rules, the result and the tree. A second test adds a rule that makes the
 * run throw.
 */
#include "DialogTesting.h"
#include "UiCapture.h"

#include "analysis/AnalysisError.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "analysis/ui/AnalysisRun.h"

namespace {

// Names the rules rule0, rule1 and so on. Only rule0 gets the expression, so a bad one always lies
// inside the capacity and is not dropped.
KeywordRules OfferRules(int count, const QString &firstExpression = {})
{
    KeywordRules rules;
    for (int i = 0; i < count; ++i) {
        Keyword rule;
        rule.Name = QStringLiteral("rule%1").arg(i);
        rule.Sum = true;
        if (i == 0)
            rule.Expression = firstExpression;
        rules.AppendKeyword(std::move(rule));
    }
    return rules;
}

struct OfferCase {
    const char *name;
    int offered;
    QStringList messages;

    friend std::ostream &operator<<(std::ostream &out, const OfferCase &row) { return out << row.name; }
};

class RunAnalysisAndReportTest : public ::testing::Test, public ::testing::WithParamInterface<OfferCase> {
protected:
    MessageCapture capture;
    // rule100 stands in the text, so its absence from the tree shows that the rule was dropped and
    // not merely unmatched.
    TextDocument document{"rule0 rule1\nrule99 rule100"};
    TextTree tree;
};

TEST_P(RunAnalysisAndReportTest, TellsOnceAboutRulesBeyondTheTableThenRuns)
{
    const AnalysisResult result = RunAnalysisAndReport(OfferRules(GetParam().offered), document, tree, "Default Mode");

    EXPECT_EQ(capture.messages, GetParam().messages);
    EXPECT_TRUE(capture.errors.isEmpty());
    // The count follows the kept rules, not the matches: with 3 offered, rule2 counts although the
    // text lacks it.
    EXPECT_EQ(result.StatCount(), std::min(GetParam().offered, KeywordCapacity));
    EXPECT_FALSE(tree.outline().contains("  rule100")) << "a dropped rule is not applied";
}

INSTANTIATE_TEST_SUITE_P(
    Offers, RunAnalysisAndReportTest,
    ::testing::Values(OfferCase{"WithinCapacity", 3, {}}, OfferCase{"ExactlyFull", 100, {}},
                      OfferCase{"OneBeyond", 101, {"Only the first 100 keywords were used; 1 more was ignored."}},
                      OfferCase{"SevenBeyond", 107, {"Only the first 100 keywords were used; 7 more were ignored."}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunAnalysisAndReportFailureTest, StillTellsAboutDroppedRulesAndPropagatesTheError)
{
    MessageCapture capture;
    TextDocument document{"rule0"};
    TextTree tree;
    tree.addRoot("previous run");

    // 102 rules are 2 too many, and the message about them is expected even though rule0's
    // expression ends the run.
    EXPECT_THROW(RunAnalysisAndReport(OfferRules(102, "("), document, tree, "Default Mode"), AnalysisError);

    EXPECT_EQ(capture.messages, QStringList{"Only the first 100 keywords were used; 2 more were ignored."});
    EXPECT_EQ(tree.outline(), QStringList{"previous run"}) << "a failed run fills no tree";
}

} // namespace
