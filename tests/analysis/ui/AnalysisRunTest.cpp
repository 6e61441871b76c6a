#include "DialogTesting.h"
#include "UiCapture.h"

#include "analysis/AnalysisError.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "analysis/ui/AnalysisRun.h"

namespace {

void OfferRules(int count, const QString &firstExpression = {})
{
    for (int i = 0; i < count; ++i) {
        auto rule = NewKeyword();
        rule->Name = QStringLiteral("rule%1").arg(i);
        rule->Sum = true;
        if (i == 0)
            rule->Expression = firstExpression;
        AppendKeyword(std::move(rule));
    }
}

struct OfferCase {
    const char *name;
    int offered;
    QStringList messages;

    friend std::ostream &operator<<(std::ostream &out, const OfferCase &row) { return out << row.name; }
};

class RunAnalysisAndReportTest : public AnalysisStateTest, public ::testing::WithParamInterface<OfferCase> {
protected:
    MessageCapture capture;
    TextDocument document{"rule0 rule1\nrule99 rule100"};
    TextTree tree;
};

TEST_P(RunAnalysisAndReportTest, TellsOnceAboutRulesBeyondTheTableThenRuns)
{
    OfferRules(GetParam().offered);

    RunAnalysisAndReport(document, tree, "Default Mode");

    EXPECT_EQ(capture.messages, GetParam().messages);
    EXPECT_TRUE(capture.errors.isEmpty());
    EXPECT_EQ(KeywordCount, 0) << "the run released the rules";
    EXPECT_EQ(StatCount, std::min(GetParam().offered, KeywordCapacity));
    EXPECT_FALSE(tree.outline().contains("  rule100")) << "a dropped rule is not applied";
}

INSTANTIATE_TEST_SUITE_P(
    Offers, RunAnalysisAndReportTest,
    ::testing::Values(OfferCase{"WithinCapacity", 3, {}}, OfferCase{"ExactlyFull", 100, {}},
                      OfferCase{"OneBeyond", 101, {"Only the first 100 keywords were used; 1 more was ignored."}},
                      OfferCase{"SevenBeyond", 107, {"Only the first 100 keywords were used; 7 more were ignored."}}),
    [](const auto &info) { return std::string(info.param.name); });

using RunAnalysisAndReportFailureTest = AnalysisStateTest;

TEST_F(RunAnalysisAndReportFailureTest, StillTellsAboutDroppedRulesAndPropagatesTheError)
{
    MessageCapture capture;
    TextDocument document{"rule0"};
    TextTree tree;
    OfferRules(102, "(");

    EXPECT_THROW(RunAnalysisAndReport(document, tree, "Default Mode"), AnalysisError);

    EXPECT_EQ(capture.messages, QStringList{"Only the first 100 keywords were used; 2 more were ignored."});
    EXPECT_EQ(StatCount, 0) << "no snapshot of a failed run";
}

} // namespace
