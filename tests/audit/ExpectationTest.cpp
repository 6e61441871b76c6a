/*
 * Pins how the EXPECT lines of a template are read: the accepted forms and the counts they are met
 * by, the refused forms and the error each one gives, and the rule an expectation belongs to. Good
 * and bad forms are tables run as parameterised tests, with their lines wrapped into a complete
 * template before ReadAuditTemplate reads it. The tests after the tables cover placement, and
 * lines that look like expectations but are not.
 */
#include "analysis/AnalysisError.h"
#include "audit/AuditTemplate.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = Expectation::Kind;

QString Template(const QStringList &body)
{
    return (QStringList{"; header", "[START]"} + body + QStringList{"[STOP]"}).join('\n');
}

struct FormCase {
    const char *title;
    QString line;
    Expectation expected;
    // A count the expectation must accept, paired with one it must reject. Most pairs lie near the
    // bound: "<= 2" takes 2 and rejects 3.
    int32_t met;
    int32_t unmet;
};

std::ostream &operator<<(std::ostream &out, const FormCase &c) { return out << c.title; }

class ExpectationForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(ExpectationForms, ReadAndJudged)
{
    const FormCase &c = GetParam();
    // The SUM line puts an option between the rule and its expectation, which has to come after
    // the options.
    const AuditTemplate read = ReadAuditTemplate("t", Template({"[IF KEYWORD = \"a\"]", "SUM", c.line}));
    ASSERT_EQ(read.rules.size(), 1u);
    // Stops the test here when no expectation was read, since the lines below dereference it.
    ASSERT_TRUE(read.rules[0].expectation);
    EXPECT_EQ(*read.rules[0].expectation, c.expected);
    EXPECT_TRUE(read.rules[0].expectation->metBy(c.met));
    EXPECT_FALSE(read.rules[0].expectation->metBy(c.unmet));
}

// PRESENT and ABSENT carry no number in the template and are expected with 0. The last two cases
// show that blanks around the comparison and at the end of the line are optional.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpectationForms,
    ::testing::Values(FormCase{"present", "EXPECT PRESENT", {Kind::Present, 0}, 3, 0},
                      FormCase{"absent", "EXPECT ABSENT", {Kind::Absent, 0}, 0, 1},
                      FormCase{"equal", "EXPECT = 2", {Kind::Equal, 2}, 2, 3},
                      FormCase{"at_least", "EXPECT >= 2", {Kind::AtLeast, 2}, 5, 1},
                      FormCase{"at_most", "EXPECT <= 2", {Kind::AtMost, 2}, 2, 3},
                      FormCase{"no_blanks", "EXPECT>=1", {Kind::AtLeast, 1}, 1, 0},
                      FormCase{"trailing_blanks", "EXPECT  =  0  ", {Kind::Equal, 0}, 0, 1}),
    [](const auto &info) { return std::string(info.param.title); });

// The text leaves out the word EXPECT and has one blank between the sign and the number, as in ">=
// 2".
TEST(ExpectationText, WrittenAsInTheTemplate)
{
    EXPECT_EQ((Expectation{Kind::Present, 0}.text()), "PRESENT");
    EXPECT_EQ((Expectation{Kind::Absent, 0}.text()), "ABSENT");
    EXPECT_EQ((Expectation{Kind::Equal, 1}.text()), "= 1");
    EXPECT_EQ((Expectation{Kind::AtLeast, 2}.text()), ">= 2");
    EXPECT_EQ((Expectation{Kind::AtMost, 3}.text()), "<= 3");
}

struct BadCase {
    const char *title;
    QStringList body;
    int line;  // of the whole template: two header lines come first
    // A part of the message that tells the kinds of error apart; the rest of the wording is left
    // open.
    const char *words;
};

std::ostream &operator<<(std::ostream &out, const BadCase &c) { return out << c.title; }

class MalformedExpectations : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedExpectations, NamedWithTheirLine)
{
    const BadCase &c = GetParam();
    try {
        ReadAuditTemplate("t", Template(c.body));
        // Reached only when the template was accepted. FAIL then records the failure and returns
        // from the test.
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Line %1 of the template: ").arg(c.line))) << e.what();
        EXPECT_TRUE(e.message().contains(c.words)) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedExpectations,
    ::testing::Values(BadCase{"unknown_word", {"[IF KEYWORD = \"a\"]", "EXPECT MAYBE"}, 4, "is no expectation"},
                      BadCase{"bare", {"[IF KEYWORD = \"a\"]", "EXPECT"}, 4, "is no expectation"},
                      BadCase{"no_number", {"[IF KEYWORD = \"a\"]", "EXPECT >="}, 4, "is no expectation"},
                      BadCase{"negative", {"[IF KEYWORD = \"a\"]", "EXPECT >= -1"}, 4, "is no expectation"},
                      BadCase{"strict_comparison", {"[IF KEYWORD = \"a\"]", "EXPECT > 1"}, 4, "is no expectation"},
                      BadCase{"lower_case", {"[IF KEYWORD = \"a\"]", "EXPECT present"}, 4, "is no expectation"},
                      BadCase{"too_large", {"[IF KEYWORD = \"a\"]", "EXPECT = 9999999999"}, 4, "is no expectation"},
                      BadCase{"before_any_rule", {"; c", "EXPECT PRESENT"}, 4, "before any rule"},
                      BadCase{"second_for_a_rule",
                              {"[IF KEYWORD = \"a\"]", "EXPECT PRESENT", "", "EXPECT = 1"},
                              6,
                              "second expectation for rule \"a\""},
                      BadCase{"among_the_options",
                              {"[IF KEYWORD = \"a\"]", "SUM", "EXPECT PRESENT", "BOLD"},
                              5,
                              "put the expectation after the options"}),
    [](const auto &info) { return std::string(info.param.title); });

// A comment and a blank line between a rule and its expectation do not part them: ">= 3" still
// goes to "b". Rule "c" has none and takes nothing from the rules above, so the count is 2 for
// three rules.
TEST(AuditTemplateReading, ExpectationsBelongToTheNearestRuleAbove)
{
    const AuditTemplate read = ReadAuditTemplate("rules.txt", Template({
                                                                  "[IF KEYWORD = \"a\"]",
                                                                  "[EXPRESSION = ^a]",
                                                                  "EXPECT ABSENT",
                                                                  "[IF KEYWORD = \"b\"]",
                                                                  "; a comment between",
                                                                  "",
                                                                  "EXPECT >= 3",
                                                                  "[IF KEYWORD = \"c\"]",
                                                              }));
    ASSERT_EQ(read.rules.size(), 3u);
    EXPECT_EQ(read.name, "rules.txt");
    EXPECT_EQ(read.rules[0].name, "a");
    EXPECT_EQ(read.rules[0].expectation, (Expectation{Kind::Absent, 0}));
    EXPECT_EQ(read.rules[1].expectation, (Expectation{Kind::AtLeast, 3}));
    EXPECT_FALSE(read.rules[2].expectation);
    EXPECT_EQ(read.expectationCount(), 2);
}

// Malformed expectations outside [START] and [STOP] raise no error. Inside, "EXPECTED" runs on
// with a letter after EXPECT and is body text, while "EXPECT MAYBE" in the table above is refused.
TEST(AuditTemplateReading, LinesTheBodyDoesNotHoldAreNoExpectations)
{
    const QString text = QStringList{"EXPECT nonsense before the start",
                                     "[START]",
                                     "[IF KEYWORD = \"a\"]",
                                     "EXPECTED to be read as body text",
                                     "[STOP]",
                                     "EXPECT nonsense after the stop"}
                             .join('\n');
    const AuditTemplate read = ReadAuditTemplate("t", text);
    ASSERT_EQ(read.rules.size(), 1u);
    EXPECT_FALSE(read.rules[0].expectation);
}

// EXPRESSION, DUPLICATE, SUM, FIRST WORD, BOLD and COLOR use up the six options. The BOLD after
// the expectation could not be an option any more, so the error for an expectation among the
// options must not come.
TEST(AuditTemplateReading, AfterSixOptionsAnOptionLineIsBodyTextAnyway)
{
    const AuditTemplate read = ReadAuditTemplate(
        "t", Template({"[IF KEYWORD = \"a\"]", "[EXPRESSION = a]", "DUPLICATE", "SUM", "FIRST WORD", "BOLD",
                       "COLOR = 255", "EXPECT PRESENT", "BOLD"}));
    ASSERT_EQ(read.rules.size(), 1u);
    EXPECT_EQ(read.rules[0].expectation, (Expectation{Kind::Present, 0}));
}

// Expectations are optional: a template with none is read without an error and simply counts 0.
TEST(AuditTemplateReading, TemplateWithoutExpectations)
{
    const AuditTemplate read = ReadAuditTemplate("t", Template({"[IF KEYWORD = \"a\"]", "[IF KEYWORD = \"b\"]"}));
    ASSERT_EQ(read.rules.size(), 2u);
    EXPECT_EQ(read.expectationCount(), 0);
}

} // namespace
