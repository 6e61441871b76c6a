/*
 * Runs a LineMatcher over small texts and checks which lines it reports and under which numbers.
 * Each MatchCase goes through MatchingLines(), which collects what the matcher passes to its
 * handler, and the result is compared with the expected list. The table covers line ends, case
 * folding and bytes that are not UTF-8; a separate test covers a handler that ends the walk early.
 */
#include "search/LineMatcher.h"

#include <QList>

#include <utility>

#include <gtest/gtest.h>

namespace {

using Hits = QList<std::pair<int, QByteArray>>;

struct MatchCase {
    const char *title;
    QByteArray text;
    QByteArray keyword;
    bool caseSensitive;
    Hits expected;
};

// Lets GoogleTest print a failing case by its title instead of by its raw bytes.
std::ostream &operator<<(std::ostream &out, const MatchCase &c) { return out << c.title; }

Hits MatchingLines(const MatchCase &c)
{
    LineMatcher matcher(c.keyword, c.caseSensitive);
    Hits hits;
    matcher.forEachMatchingLine(c.text, [&](int number, QByteArrayView line) {
        // The line arrives as a view, so it is copied to be kept after the call. Returning true
        // asks for the next matching line.
        hits.append({number, line.toByteArray()});
        return true;
    });
    return hits;
}

class LineMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LineMatching, FindsEachMatchingLineOnceWithItsNumber)
{
    EXPECT_EQ(MatchingLines(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMatching,
    ::testing::Values(
        MatchCase{"CrLfEnds", "a x\r\nb\r\nc x", "x", true, {{1, "a x"}, {3, "c x"}}},
        MatchCase{"LoneCrEnds", "x\rx\rb", "x", true, {{1, "x"}, {2, "x"}}},
        MatchCase{"MixedEnds", "a\r\n\nx\rx\n", "x", true, {{3, "x"}, {4, "x"}}},
        MatchCase{"LeadingLineBreakMakesEmptyLineOne", "\ninterface Gi0/1", "interface", true,
                  {{2, "interface Gi0/1"}}},
        MatchCase{"EmptyLinesAreCounted", "x\n\n\r\n\rx", "x", true, {{1, "x"}, {5, "x"}}},
        MatchCase{"LineKeptWhole", "  ip route 0.0.0.0 0.0.0.0 10.0.0.1  ", "route", true,
                  {{1, "  ip route 0.0.0.0 0.0.0.0 10.0.0.1  "}}},
        MatchCase{"BlankBelongsToTheKeyword", "ip x route\nip route 1", "ip route", true, {{2, "ip route 1"}}},
        MatchCase{"SeveralHitsInOneLineGiveOneRow", "x x x\nx", "x", true, {{1, "x x x"}, {2, "x"}}},
        MatchCase{"KeywordAtTheVeryEnd", "a\nbx", "x", true, {{2, "bx"}}},
        MatchCase{"KeywordSpanningALineEndIsNeverFound", "ip\nroute\r\nip\rroute", "ip\nroute", true, {}},
        MatchCase{"KeywordEndingInCrIsNeverFound", "ip\r\nip", "ip\r", false, {}},
        MatchCase{"EmptyKeywordMatchesNothing", "a\nb", "", false, {}},
        MatchCase{"EmptyTextHasNoLines", "", "x", false, {}},
        MatchCase{"CaseSensitiveIsExact", "interface GigabitEthernet0/1", "INTERFACE", true, {}},
        MatchCase{"CaseInsensitiveLowersBoth", "interface GigabitEthernet0/1\nINTERFACE Vlan1", "InterFace", false,
                  {{1, "interface GigabitEthernet0/1"}, {2, "INTERFACE Vlan1"}}},
        MatchCase{"CaseInsensitiveCoversAllLetters", "\xC3\x84RGER\n\xD0\x98\xD0\x9D\xD0\xA2 \xCE\xA3\xCE\x99", 
                  "\xC3\xA4rger", false, {{1, "\xC3\x84RGER"}}},
        MatchCase{"CaseInsensitiveCyrillicAndGreek", "a\n\xD0\x98\xD0\x9D\xD0\xA2 \xCE\xA3\xCE\x99",
                  "\xD0\xB8\xD0\xBD\xD1\x82 \xCF\x83\xCE\xB9", false,
                  {{2, "\xD0\x98\xD0\x9D\xD0\xA2 \xCE\xA3\xCE\x99"}}},
        MatchCase{"LoweringThatChangesLengthKeepsNumbersAndLines",
                  "\xC4\xB0\xC4\xB0\xC4\xB0 x\n\xE2\x84\xAA\nK9", "k", false,
                  {{2, "\xE2\x84\xAA"}, {3, "K9"}}},
        MatchCase{"BytesThatAreNotUtf8StayInTheLine", "caf\xE9 SHUTDOWN\nshut", "shutdown", false,
                  {{1, "caf\xE9 SHUTDOWN"}}}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(LineMatcherTest, HandlerCanStopTheWalk)
{
    LineMatcher matcher("x", true);
    int calls = 0;
    // Returns true for the first hit and false for the second, so the third line, which matches
    // too, must not be reported.
    matcher.forEachMatchingLine("x\nx\nx", [&](int, QByteArrayView) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

} // namespace
