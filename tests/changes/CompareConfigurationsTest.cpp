/*
 * Checks CompareConfigurations by running it on pairs of texts and comparing the whole result,
 * flattened to one string by Describe, with the string written in a table row. A row also sets the
 * number of context lines and whether StampLines or an empty VolatileLines does the filtering. Two
 * tests outside the table cover what a row cannot state: a time limit that runs out, and four
 * threads comparing at once with one shared set of expressions.
 */
#include "changes/CompareConfigurations.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace {

// The whole result in one string, so a row of the table states it at a glance:
// the counts, then each hunk's header and its lines as marker, old and new
// line number (0: none on that side) and text.
std::string Describe(const ConfigDiff &diff)
{
    QByteArray out = "+" + QByteArray::number(diff.added) + " -" + QByteArray::number(diff.removed) + "\n";
    for (const DiffHunk &hunk : diff.hunks) {
        out += "@@ -" + QByteArray::number(hunk.oldStart) + "," + QByteArray::number(hunk.oldCount) + " +"
               + QByteArray::number(hunk.newStart) + "," + QByteArray::number(hunk.newCount) + "\n";
        for (const DiffLine &line : hunk.lines) {
            const char marker = line.kind == DiffLineKind::Kept ? ' ' : line.kind == DiffLineKind::Added ? '+' : '-';
            out += marker + QByteArray::number(line.oldLine) + " " + QByteArray::number(line.newLine) + " " + line.text
                   + "\n";
        }
    }
    // The conversion takes the full length of the array, so text after a NUL byte is still
    // compared; the NulByteIsText row depends on it.
    return out.toStdString();
}

// Lines starting "! stamp" stand for the volatile lines in the rows that filter.
const VolatileLines &StampLines()
{
    // Built on the first call and then shared. The language makes that first call thread-safe, and
    // the object is const, so the threads test can use it from several threads.
    static const VolatileLines lines = VolatileLines::FromText("^! stamp", "test");
    return lines;
}

struct CompareCase {
    const char *title;
    QByteArray before;
    QByteArray after;
    // Kept lines shown on each side of a change: 0 leaves the changes alone, AllContextLines puts
    // the whole text in one hunk.
    int context;
    bool filterStamps;
    std::string expected;
};

// GoogleTest prints a failing row through this, so the report shows the title in place of the
// struct's bytes.
std::ostream &operator<<(std::ostream &out, const CompareCase &c) { return out << c.title; }

class CompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, GivesTheHunksWithOriginalLineNumbers)
{
    const CompareCase &c = GetParam();
    const ConfigDiff diff =
        CompareConfigurations(c.before, c.after, c.filterStamps ? StampLines() : VolatileLines(), c.context);

    EXPECT_EQ(Describe(diff), c.expected);
    // identical() has to agree with the hunk list on every row, also where the texts differ but
    // only in filtered lines or line breaks.
    EXPECT_EQ(diff.identical(), diff.hunks.empty());
}

const QByteArray TenLines = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\n";

INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareTable,
    ::testing::Values(
        CompareCase{"Identical", "a\nb\n", "a\nb\n", 3, false, "+0 -0\n"},
        CompareCase{"IdenticalWithAllContextHasNoHunk", "a\nb\n", "a\nb\n", AllContextLines, false, "+0 -0\n"},
        CompareCase{"BothEmpty", "", "", 3, false, "+0 -0\n"},
        CompareCase{"CrLfAgainstLf", "a\r\nb\r\nc\r\n", "a\nb\nc\n", 3, false, "+0 -0\n"},
        CompareCase{"FinalLineBreakOnly", "a\nb", "a\nb\n", 3, false, "+0 -0\n"},
        CompareCase{"FinalCrLfAgainstNone", "a\r\nb\r\n", "a\nb", 3, false, "+0 -0\n"},
        CompareCase{"LoneCrEndsALineAsInThePane", "a\rb\r\r\nc", "a\nb\n\nc\n", 3, false, "+0 -0\n"},
        CompareCase{"LoneCrLinesAreNumberedAsInThePane", "a\rb\rc\r", "a\rB\rc\r", 3, false,
                    "+1 -1\n@@ -1,3 +1,3\n 1 1 a\n-2 0 b\n+0 2 B\n 3 3 c\n"},
        CompareCase{"VolatileLinesOnly", "! stamp 1\nhostname r\n! stamp 1b\n", "hostname r\n! stamp 2\n", 3, true,
                    "+0 -0\n"},
        CompareCase{"VolatileLinesCountWhenNotFiltered", "! stamp 1\nhostname r\n", "! stamp 2\nhostname r\n", 3,
                    false, "+1 -1\n@@ -1,2 +1,2\n-1 0 ! stamp 1\n+0 1 ! stamp 2\n 2 2 hostname r\n"},
        CompareCase{"AddedAtStart", "a\nb\nc\n", "x\na\nb\nc\n", 3, false,
                    "+1 -0\n@@ -1,3 +1,4\n+0 1 x\n 1 2 a\n 2 3 b\n 3 4 c\n"},
        CompareCase{"RemovedAtStart", "x\na\nb\n", "a\nb\n", 1, false, "+0 -1\n@@ -1,2 +1,1\n-1 0 x\n 2 1 a\n"},
        CompareCase{"ChangedInTheMiddle", TenLines, "l1\nl2\nl3\nl4\nL5\nl6\nl7\nl8\nl9\nl10\n", 2, false,
                    "+1 -1\n@@ -3,5 +3,5\n 3 3 l3\n 4 4 l4\n-5 0 l5\n+0 5 L5\n 6 6 l6\n 7 7 l7\n"},
        CompareCase{"AddedAtEnd", "a\nb\nc\n", "a\nb\nc\nx\ny\n", 1, false,
                    "+2 -0\n@@ -3,1 +3,3\n 3 3 c\n+0 4 x\n+0 5 y\n"},
        CompareCase{"RemovedAtEndWithoutFinalLineBreak", "a\nb\nc\nd", "a\nb\nc\n", 1, false,
                    "+0 -1\n@@ -3,2 +3,1\n 3 3 c\n-4 0 d\n"},
        CompareCase{"FarApartChangesMakeTwoHunks", TenLines, "l1\nX\nl3\nl4\nl5\nl6\nl7\nl8\nY\nl10\n", 1, false,
                    "+2 -2\n@@ -1,3 +1,3\n 1 1 l1\n-2 0 l2\n+0 2 X\n 3 3 l3\n"
                    "@@ -8,3 +8,3\n 8 8 l8\n-9 0 l9\n+0 9 Y\n 10 10 l10\n"},
        CompareCase{"AllContextLinesKeepsEveryLineInOneHunk", TenLines, "l1\nX\nl3\nl4\nl5\nl6\nl7\nl8\nY\nl10\n",
                    AllContextLines, false,
                    "+2 -2\n@@ -1,10 +1,10\n 1 1 l1\n-2 0 l2\n+0 2 X\n 3 3 l3\n 4 4 l4\n 5 5 l5\n 6 6 l6\n"
                    " 7 7 l7\n 8 8 l8\n-9 0 l9\n+0 9 Y\n 10 10 l10\n"},
        CompareCase{"NoContextInsertionNamesTheLineBefore", "a\nb\nc\n", "a\nb\nx\nc\n", 0, false,
                    "+1 -0\n@@ -2,0 +3,1\n+0 3 x\n"},
        CompareCase{"MovedBlockIsRemovedAndAdded", "a\nb\nc\nd\ne\n", "d\ne\na\nb\nc\n", 3, false,
                    "+2 -2\n@@ -1,5 +1,5\n+0 1 d\n+0 2 e\n 1 3 a\n 2 4 b\n 3 5 c\n-4 0 d\n-5 0 e\n"},
        CompareCase{"EmptyBefore", "", "a\nb\n", 3, false, "+2 -0\n@@ -0,0 +1,2\n+0 1 a\n+0 2 b\n"},
        CompareCase{"EmptyAfter", "a\nb", "", 3, false, "+0 -2\n@@ -1,2 +0,0\n-1 0 a\n-2 0 b\n"},
        CompareCase{"NulByteIsText", QByteArray("a\0b\nc\n", 6), QByteArray("a\0B\nc\n", 6), 3, false,
                    "+1 -1\n@@ -1,2 +1,2\n-1 0 a\0b\n+0 1 a\0B\n 2 2 c\n"s},
        CompareCase{"NumbersSkipFilteredLines", "! stamp 1\na\n! stamp 2\nb\nc\n", "a\nb\nx\n! stamp 3\nc\n", 3,
                    true, "+1 -0\n@@ -2,3 +1,4\n 2 1 a\n 4 2 b\n+0 3 x\n 5 5 c\n"},
        CompareCase{"NoContextInsertionAfterAFilteredLine", "a\n! stamp\nb\n", "a\n! stamp\nb\nc\n", 0, true,
                    "+1 -0\n@@ -3,0 +4,1\n+0 4 c\n"},
        CompareCase{"FilteringWorksOnCrLfText", "! stamp 1\r\na\r\nb\r\n", "! stamp 2\na\nc\n", 3, true,
                    "+1 -1\n@@ -2,2 +2,2\n 2 2 a\n-3 0 b\n+0 3 c\n"}),
    [](const auto &info) { return std::string(info.param.title); });

// Task runs compare on threads of their own, sharing one set of expressions.
TEST(CompareConfigurationsTimeTest, ExpressionsThatOutlastTheTimeLimitStopTheComparison)
{
    const VolatileLines lines = VolatileLines::FromText("^ntp clock-period\n", "/opt/tessaly/DiffIgnore.txt");
    try {
        // A limit of zero is used up by any work at all, so the test needs no slow expression.
        CompareConfigurations("ntp clock-period 1\nhostname a\n", "ntp clock-period 2\nhostname b\n", lines, 3,
                              std::chrono::milliseconds(0));
        FAIL() << "the comparison went on past its limit";
    } catch (const VolatileLinesError &error) {
        EXPECT_STREQ(error.what(), "/opt/tessaly/DiffIgnore.txt: the expressions took longer than 0 s on these "
                                   "configurations; nothing was compared: make them simpler");
    }
}

TEST(CompareConfigurationsThreadsTest, ConcurrentComparisonsAgree)
{
    QByteArray before;
    QByteArray after;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray line = "interface Gi0/" + QByteArray::number(i % 48) + " vlan " + QByteArray::number(i) + "\n";
        before += "! stamp " + QByteArray::number(i) + "\n" + line;
        // Where i is 7, 107 and so on to 1907 the line gets a prefix, 20 of 2000. The stamps are
        // in the old text alone, so filtering has to drop 2000 lines there.
        after += i % 100 == 7 ? "changed " + line : line;
    }
    // Run once on this thread as the reference, which also builds the shared expressions before
    // other threads ask for them.
    const std::string expected = Describe(CompareConfigurations(before, after, StampLines()));

    // Sized before the threads start, as each thread writes through a reference to its own
    // element; growing the vector meanwhile would leave those references dangling.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::string &result : results)
        threads.emplace_back([&] { result = Describe(CompareConfigurations(before, after, StampLines())); });
    // Joining comes before the results are read, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread &thread : threads)
        thread.join();

    for (const std::string &result : results)
        EXPECT_EQ(result, expected);
    // Guards against every run agreeing on an empty diff.
    EXPECT_NE(expected, "+0 -0\n");
}

} // namespace
