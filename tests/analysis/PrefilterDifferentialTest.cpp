/*
 * Runs the same rules and text through the analysis twice, once trying every rule on every line
 * and once with the prefilter, and expects equal outcomes. The inputs go from a hand-written table
 * through random cases to the default template over a sample and a generated configuration. No
 * expected values are written down: the run over every line is the reference, so a mistake that
 * both runs share does not show here.
 */
#include "AnalysisDifferential.h"

#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextFile.h"

#include "GeneratedConfig.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// The error is compared as well, so a rule set that stops one run must stop the other with the
// same message and the same highlights up to that point.
void ExpectSameAsEveryLine(const std::vector<DiffRule> &rules, const QString &text)
{
    const AnalysisOutcome reference = Analyse(rules, text, LineSelection::EveryLine);
    const AnalysisOutcome prefiltered = Analyse(rules, text, LineSelection::Prefiltered);
    EXPECT_EQ(prefiltered.error, reference.error);
    EXPECT_EQ(prefiltered.counts, reference.counts);
    EXPECT_EQ(prefiltered.duplicateLines, reference.duplicateLines);
    EXPECT_TRUE(prefiltered.highlights == reference.highlights);
}

struct TableCase {
    const char *label;
    std::vector<DiffRule> rules;
    QString text;
};

// Lines for the table: plain, indented, tabbed, CR-ended, non-ASCII, empty.
const QString Lines = QStringLiteral("hostname core1\n interface Vlan10\nab  ab\n\tab\tc\nversion 15.2\r\n"
                                     "caf\u00e9 abc\nAB ab\n\nKey 7 x\nkey 7 y\r\n"
                                     "a\u2028b\nab_c ab-c\nend\n");

// Rules are written by position: name, expression, colour, bold, duplicate, first word. So {"key",
// {}, 0, false, true, true} has no expression and sets the last two flags. The shared text holds
// CR, U+2028 and empty lines because anchors and dots can treat them differently from one matcher
// to another.
const std::vector<TableCase> Table = {
    {"anchors at both ends", {{"hostname", "^hostname "}, {"end", "^end$"}, {"c1", "c1$"}}, Lines},
    {"an anchor after CR or a separator inside a line", {{"b", "^b"}, {"version", "2$"}}, Lines},
    {"alternation and groups", {{"ab", "(ab|Vlan)[0-9]*"}, {"x", "(?:key|Key) 7 (x|y)"}}, Lines},
    {"classes, ranges and negated classes", {{"a", "[^ab]b"}, {"c", "[a-c]\\s[^\\s]"}, {"t", "\\t[abc]"}}, Lines},
    {"word boundaries", {{"ab", "\\bab\\b"}, {"ab", "\\<ab\\>"}, {"c", "\\Bc"}}, Lines},
    {"case-insensitive option", {{"ab", "(?i)ab"}, {"key", "(?i)^key"}}, Lines},
    {"look-arounds beside a literal",
     {{"password", "^ password (?![07] )"}, {"key", "(?<!K)ey 7 "}, {"ab", "(?=ab)ab c"}},
     QStringLiteral(" password 7 x\n password 0 y\n password secret\n  password z\nkey 7 a\nKey 7 b\nab c\n")},
    {"look-around and back-reference", {{"ab", "ab(?= )"}, {"b", "(a)b\\1"}, {"7", "(?<!K)ey 7"}}, Lines},
    {"non-ASCII names and expressions", {{"caf\u00e9"}, {"\u00e9", "\u00e9 a"}, {"b", "a.b"}}, Lines},
    {"dot and \\S across a non-ASCII character", {{"c", "caf.\\s"}, {"c", "f\\S "}, {"a", "a\\Wb"}}, Lines},
    {"empty names", {{"", "ab"}, {""}, {"", "^end"}}, Lines},
    {"names without expressions",
     {{"ab", {}, 255, true, true}, {" ab", {}, 0, false, true}, {"\t"}, {"7 y\r"}},
     Lines},
    {"first word", {{"ab", "ab", 0, false, true, true}, {"key", {}, 0, false, true, true}, {"hostname", "core"}}, Lines},
    {"an invalid expression on the first line", {{"ab", "ab"}, {"x", "(x"}, {"y", "[y"}}, Lines},
    {"an invalid expression that the prefilter also refuses", {{"x", "a{2,1}"}}, Lines},
    {"an empty document", {{"x", "(x"}}, QString()},
    {"a final line break and no final line break", {{"end", "end$"}, {"d", "d$"}}, QStringLiteral("end\nd")},
    {"possessive and lazy quantifiers", {{"a", "a++b"}, {"a", "a+?b"}, {"b", "b{1,}?"}}, Lines},
    {"an empty line and the line before it", {{"e", "^$"}, {"n", "^$|^end"}, {"t", "ab$"}}, Lines},
    {"expressions that can match empty", {{"a", "a*"}, {"b", "^"}, {"c", "\\b"}}, Lines},
    {"Boost-only escapes", {{"a", "\\`a"}, {"b", "b\\'"}, {"ab", "\\Qab\\E"}, {"a", "\\Aab"}}, Lines},
};

// GoogleTest finds this by argument type and prints the label instead of the bytes of the struct.
void PrintTo(const TableCase &c, std::ostream *out)
{
    *out << c.label;
}

class PrefilterTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(PrefilterTableTest, SameResultsAsEveryRuleOnEveryLine)
{
    ExpectSameAsEveryLine(GetParam().rules, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Expressions, PrefilterTableTest, ::testing::ValuesIn(Table),
                         [](const auto &info) {
                             // Turns the label into a valid test name by replacing everything but
                             // letters and digits, so labels must still differ after that.
                             std::string name;
                             for (const char c : std::string(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Both rules match the 2500 route lines and not the "!" lines between them, so both go well past
// the 1000 lines that are collected.
TEST(PrefilterTest, DuplicatePastItsCapacityCountsAndKeepsTheSame)
{
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines << QStringLiteral("ip route 10.%1.0.0 255.255.0.0 Null0").arg(i) << QStringLiteral("!");
    ExpectSameAsEveryLine({{"ip route", "^ip route ", 0, true, true}, {"Null0", {}, 0, false, true}},
                          lines.join(u'\n'));
}

TEST(PrefilterTest, RandomTemplatesAndConfigurations)
{
    // The fixed seed gives the same sequence of numbers in each run. All cases draw from this one
    // generator, so case i can be repeated only by drawing the cases before it too.
    std::mt19937 random(20261215);
    for (int i = 0; i < 3000; ++i) {
        const DiffCase c = RandomDiffCase(random);
        SCOPED_TRACE(i);
        ExpectSameAsEveryLine(c.rules, c.text);
        // One differing case is enough; the trace above prints its index.
        if (HasFailure())
            break;
    }
}

// Leaves out the statistics flag, which DiffRule has no field for and the compared outcome does
// not show. The rules keep their order, since the order of the highlights depends on it.
std::vector<DiffRule> DefaultTemplateRules()
{
    const KeywordRules read = ReadScriptTemplate(QStringLiteral(TESSALY_DATA_DIR "/DefaultScript/DefaultScript.txt"));
    std::vector<DiffRule> rules;
    for (const Keyword &keyword : read.KeywordTable())
        rules.push_back({keyword.Name, keyword.Expression, keyword.Color, keyword.Bold, keyword.Duplicate,
                         keyword.FirstWord});
    return rules;
}

TEST(PrefilterTest, DefaultTemplateOverTheSample)
{
    const QString text =
        ReadTextFile(QStringLiteral(TESSALY_DATA_DIR "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"));
    ExpectSameAsEveryLine(DefaultTemplateRules(), text);
}

TEST(PrefilterTest, DefaultTemplateOverAGeneratedConfiguration)
{
    ExpectSameAsEveryLine(DefaultTemplateRules(), GeneratedConfiguration(200000));
}

} // namespace
