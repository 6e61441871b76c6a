/*
 * Checks LineSpanOf against a table of texts: each case names a line, counted from 1, and the
 * start and length expected for it, or nothing where the text has no such line.
 */
#include "search/LineSpanOf.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct MarkCase {
    const char *title;
    QString text;
    int line;
    std::optional<std::pair<qsizetype, qsizetype>> span;  // start, length
};

std::ostream &operator<<(std::ostream &out, const MarkCase &c) { return out << c.title; }

class LineMarking : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LineMarking, SelectsTheWholeLineWithoutItsEnd)
{
    const auto span = LineSpanOf(GetParam().text, GetParam().line);
    // Asserted, so that a span found where none is due ends the test before the empty expected one
    // is read.
    ASSERT_EQ(span.has_value(), GetParam().span.has_value());
    if (span) {
        EXPECT_EQ(span->start, GetParam().span->first);
        EXPECT_EQ(span->length, GetParam().span->second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMarking,
    ::testing::Values(MarkCase{"FirstLine", "ab\ncd", 1, std::pair{0, 2}},
                      MarkCase{"AfterCrLf", "a\nbb\r\nccc", 3, std::pair{6, 3}},
                      MarkCase{"EmptyLine", "a\n\nb", 2, std::pair{2, 0}},
                      MarkCase{"LeadingLineBreak", "\nx", 2, std::pair{1, 1}},
                      MarkCase{"BeyondTheLastLine", "a\nb", 3, std::nullopt},
                      MarkCase{"FinalLineEndAddsNoLine", "a\n", 2, std::nullopt},
                      MarkCase{"EmptyText", "", 1, std::nullopt},
                      MarkCase{"LineZero", "a", 0, std::nullopt}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
