/*
 * Checks which regular expressions CheckExpressionCoverage accepts, how it rewrites them and which
 * literal text it takes from them. Each table entry becomes one named test. An accepted expression
 * is compared by pattern and literal, a refused one must give a reason.
 */
#include "analysis/ExpressionCoverage.h"

#include <gtest/gtest.h>

namespace {

// The last two fields matter for covered entries; refused ones leave them empty and they are not
// compared.
struct CoverageCase {
    const char *label;
    QString expression;
    bool covered;
    std::string pattern = {};
    std::string literal = {};
};

// The literal is the longest run of fixed characters outside groups, the first one on a tie:
// ab\bcde gives "cde", abc{0,2}de gives "ab" and not "de". A character that may be absent is taken
// out of its run, so abc?d gives "ab", while c+ occurs at least once and stays, so xabc+de gives
// "xabc". Look-arounds are covered with an empty pattern, which leaves the literal as the one
// thing to use.
const std::vector<CoverageCase> Cases = {
    {"literal with anchors", QStringLiteral("^hostname $"), true, "^hostname $", "hostname "},
    {"alternation in a group", QStringLiteral("^aaa (new-model|group)"), true, "^aaa (new-model|group)", "aaa "},
    {"non-capturing group", QStringLiteral("(?:a|b)c"), true, "(?:a|b)c", "c"},
    {"shorthand classes and quantifiers", QStringLiteral("\\S+ \\d{1,3}\\s*\\w?"), true, "\\S+ \\d{1,3}\\s*\\w?", " "},
    {"lazy quantifier", QStringLiteral("a.*?b"), true, "a.*?b", "a"},
    {"classes with ranges, escapes and a final dash", QStringLiteral("[^a-z0-9\\]\\s-]"), true,
     "[^a-z0-9\\]\\s-]"},
    {"escaped metacharacters", QStringLiteral("\\.\\*\\(\\)\\|\\$"), true, "\\.\\*\\(\\)\\|\\$", ".*()|$"},
    {"word start and end read as boundaries", QStringLiteral("\\<ab\\>"), true, "\\bab\\b", "ab"},
    {"word boundaries", QStringLiteral("\\bab\\B"), true, "\\bab\\B", "ab"},
    {"top-level alternation: no one literal", QStringLiteral("abc|abd"), true, "abc|abd", ""},
    {"an optional character leaves its run", QStringLiteral("abc?d"), true, "abc?d", "ab"},
    {"a repeated character ends its run", QStringLiteral("xabc+de"), true, "xabc+de", "xabc"},
    {"a zero lower bound leaves its run", QStringLiteral("abc{0,2}de"), true, "abc{0,2}de", "ab"},
    {"a word boundary ends a run", QStringLiteral("ab\\bcde"), true, "ab\\bcde", "cde"},
    {"group text is no literal", QStringLiteral("a(bcd)"), true, "a(bcd)", "a"},
    {"tab escape in a literal", QStringLiteral("a\\tb"), true, "a\\tb", "a\tb"},
    {"look-ahead: the literal only", QStringLiteral("^ password (?![07] )"), true, "", " password "},
    {"look-behind: the literal only", QStringLiteral("(?<=a)b"), true, "", "b"},
    {"quantified look-ahead", QStringLiteral("(?=a)*b"), false},
    {"atomic group", QStringLiteral("(?>ab)"), false},
    {"inline case option", QStringLiteral("(?i)ab"), false},
    {"back-reference", QStringLiteral("(a)\\1"), false},
    {"hex escape", QStringLiteral("\\x41"), false},
    {"buffer start of Boost", QStringLiteral("\\`a"), false},
    {"buffer end of Boost", QStringLiteral("a\\'"), false},
    {"quoted text", QStringLiteral("\\Qa.b\\E"), false},
    {"Unicode property", QStringLiteral("\\p{L}"), false},
    {"POSIX class", QStringLiteral("[[:alpha:]]"), false},
    {"non-ASCII literal", QStringLiteral("caf\u00e9"), false},
    {"control character", QStringLiteral("a\tb"), false},
    {"possessive quantifier", QStringLiteral("a++"), false},
    {"quantifier on an anchor", QStringLiteral("^*a"), false},
    {"quantifier on a boundary", QStringLiteral("\\b+a"), false},
    {"nothing to repeat", QStringLiteral("+a"), false},
    {"empty alternative", QStringLiteral("a|"), false},
    {"empty group", QStringLiteral("a()"), false},
    {"unclosed group", QStringLiteral("(a"), false},
    {"stray closing parenthesis", QStringLiteral("a)"), false},
    {"stray brace", QStringLiteral("a{"), false},
    {"bound with no lower end", QStringLiteral("a{,2}"), false},
    {"reversed bound", QStringLiteral("a{3,2}"), false},
    {"range over punctuation", QStringLiteral("[+-/]"), false},
    {"reversed range", QStringLiteral("[z-a]"), false},
    {"closing bracket first in a class", QStringLiteral("[]a]"), false},
    {"unclosed class", QStringLiteral("[ab"), false},
    {"trailing backslash", QStringLiteral("ab\\"), false},
};

class ExpressionCoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(ExpressionCoverageTest, AcceptsOnlyWhatBothEnginesReadAlike)
{
    const ExpressionCoverage coverage = CheckExpressionCoverage(GetParam().expression);
    // The reason is printed on failure, so an expression refused by mistake shows why.
    EXPECT_EQ(coverage.covered, GetParam().covered) << coverage.reason.toStdString();
    if (GetParam().covered) {
        EXPECT_EQ(coverage.pattern, GetParam().pattern);
        EXPECT_EQ(coverage.literal, GetParam().literal);
    }
    else
        EXPECT_FALSE(coverage.reason.isEmpty());
}

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique,
// so "back-reference" becomes back_reference. Two labels that differ in punctuation alone would
// clash.
INSTANTIATE_TEST_SUITE_P(Expressions, ExpressionCoverageTest, ::testing::ValuesIn(Cases), [](const auto &info) {
    std::string name;
    for (const char c : std::string(info.param.label))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
