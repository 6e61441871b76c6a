/*
 * Checks that EXPECT lines in a template leave the analysis of a configuration exactly as it is
 * without them. Each template is first stripped of its expectations and analysed as a reference.
 * Then five different expectations are put, one at a time, after the options of every rule, and
 * the highlights, tree outline and statistics must equal the reference. The template as given is
 * compared last. A separate test pins the expectations that the shipped default template holds.
 */
#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "analysis/TextTree.h"
#include "audit/AuditTemplate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Everything an analysis leaves behind: highlights, tree, statistics.
struct Outcome {
    std::vector<TextDocument::Highlight> highlights;
    QStringList tree;
    std::vector<std::pair<QString, int32_t>> statistics;

    // Compares member by member and in order, so the same highlights in another order count as a
    // difference.
    bool operator==(const Outcome &) const = default;
};

Outcome Analyse(const QString &templateText, const QString &configuration)
{
    // Document and tree are made anew for each call, because the analysis writes into them and one
    // run must not see what another left.
    TextDocument document(configuration);
    TextTree tree;
    const AnalysisResult result =
        RunAnalysis(ReadScriptTemplateText(templateText), document, tree, QStringLiteral("Default Mode"));
    Outcome outcome{document.highlights(), tree.outline(), {}};
    for (const StatRow &row : result.StatisticsRows())
        outcome.statistics.emplace_back(row.Name, row.Count);
    return outcome;
}

// The template with `expectation` after the options of every rule.
QString WithExpectations(const QString &text, const QString &expectation)
{
    const QStringList lines = SplitTextLines(text);
    QStringList out;
    bool inBody = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out << lines[i];
        if (!inBody) {
            // Everything up to and including the start line is copied as it is, so a rule line
            // before it gets no expectation. The flag never goes back, so rule lines after [STOP]
            // do get one.
            inBody = IsTemplateStartLine(lines[i]);
            continue;
        }
        if (!IsKeywordLine(lines[i]))
            continue;
        // The inner ++i moves the outer index on, so option lines are not copied twice. The limit
        // matters: with six options read, the expectation for "interface" in the second case lands
        // between COLOR = 255 and the second BOLD.
        for (int options = 0; options < MaxOptionLines && i + 1 < lines.size() && IsOptionLine(lines[i + 1]);
             ++options)
            out << lines[++i];
        out << expectation;
    }
    return out.join('\n') + '\n';
}

QString WithoutExpectations(const QString &text)
{
    QStringList out;
    for (const QString &line : SplitTextLines(text)) {
        // Goes by the prefix alone, with case, so every line that begins with EXPECT is dropped,
        // wherever it stands.
        if (!line.startsWith(QLatin1String("EXPECT")))
            out << line;
    }
    return out.join('\n') + '\n';
}

const QString Sample = QStringLiteral(TESSALY_DATA_DIR "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt");
const QString DefaultTemplate = QStringLiteral(TESSALY_DATA_DIR "/DefaultScript/DefaultScript.txt");

struct TemplateCase {
    const char *title;
    QString text;
};

// Lets gtest print a case by its title instead of its whole template text.
std::ostream &operator<<(std::ostream &out, const TemplateCase &c) { return out << c.title; }

class AnalysisWithExpectations : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(AnalysisWithExpectations, IsTheAnalysisWithout)
{
    const QString configuration = ReadTextFile(Sample);
    const QString bare = WithoutExpectations(GetParam().text);
    const Outcome reference = Analyse(bare, configuration);
    // Without this, a configuration that matches nothing would make all the comparisons below pass
    // with nothing compared.
    ASSERT_FALSE(reference.highlights.empty());
    for (const char *expectation : {"EXPECT PRESENT", "EXPECT ABSENT", "EXPECT = 3", "EXPECT >= 1", "EXPECT <= 0"}) {
        SCOPED_TRACE(expectation);
        const QString expected = WithExpectations(bare, QString::fromLatin1(expectation));
        // Proves that each rule was really read with an expectation. Otherwise equal outcomes
        // could mean only that the added lines were passed over.
        ASSERT_EQ(ReadAuditTemplate("t", expected).expectationCount(), ReadAuditTemplate("t", bare).rules.size());
        EXPECT_TRUE(Analyse(expected, configuration) == reference);
    }
    EXPECT_TRUE(Analyse(GetParam().text, configuration) == reference);
}

// Titles become test names, so they must be unique and hold only letters, digits and underscores.
// The second template has a seventh option line, body text after a blank line and a rule after
// [STOP].
INSTANTIATE_TEST_SUITE_P(
    Templates, AnalysisWithExpectations,
    ::testing::Values(
        TemplateCase{"shipped_default_with_its_expectations", ReadTextFile(DefaultTemplate)},
        TemplateCase{"six_options_then_body_text",
                     QStringList{"[START]", "[IF KEYWORD = \"interface\"]", "[EXPRESSION = ^interface]", "DUPLICATE",
                                 "SUM", "FIRST WORD", "BOLD", "COLOR = 255", "BOLD", "[IF KEYWORD = \"shutdown\"]",
                                 "SUM", "", "FIRST WORD", "[STOP]", "[IF KEYWORD = \"vlan\"]"}
                         .join('\n')},
        TemplateCase{"rules_without_options", QStringList{"[START]", "[IF KEYWORD = \"description\"]",
                                                          "[IF KEYWORD = \"ip address\"]", "; done"}
                                                  .join('\n')}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(ShippedDefaultTemplate, HasExpectationsWhereOneIsObvious)
{
    const AuditTemplate read = ReadAuditTemplateFile(DefaultTemplate);
    QStringList expected;
    for (const AuditRule &rule : read.rules) {
        // Rules without an expectation leave no entry, and the rest keep the order of the
        // template, so a change to the shipped expectations needs the same change in the list
        // below.
        if (rule.expectation)
            expected << rule.name + ' ' + rule.expectation->text();
    }
    EXPECT_EQ(expected, (QStringList{"hostname = 1", "version PRESENT", "enable password ABSENT",
                                     "no service password-encryption ABSENT", "password 7 ABSENT",
                                     "password 0 ABSENT", "ip http server ABSENT", "enable secret PRESENT",
                                     "key 7 ABSENT", "community public ABSENT", "RW ABSENT",
                                     "exec-timeout 0 0 ABSENT", "end = 1"}));
}

} // namespace
