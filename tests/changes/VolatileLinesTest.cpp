/*
 * Checks how VolatileLines turns a text of expressions, one per line, into a yes or no for a
 * configuration line, and what it throws when an expression is malformed or cannot decide. Small
 * tables go through FromText; FromFile is tried on a temporary directory and on the ignore file
 * the build ships. For that file, one list of sample lines has to match and another, with many
 * lines that look much alike, must not.
 */
#include "changes/VolatileLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns the exception into its text so that a test can search it. When nothing is thrown, the
// fixed answer holds none of the parts the rows ask for, so such a row fails.
std::string ErrorOf(const QByteArray &text, const QString &sourceName)
{
    try {
        VolatileLines::FromText(text, sourceName);
    } catch (const VolatileLinesError &error) {
        return error.what();
    }
    return "no error";
}

struct MatchCase {
    const char *title;
    // The whole text of an ignore file. Blank lines and lines whose first non-blank is # give no
    // expression, so "   # ntp\n^hostname x$\n" holds one. Blanks in an expression count: "^
    // shutdown" does not match "shutdown".
    QByteArray ignoreFile;
    // Raw bytes, which need not be valid UTF-8: the single Latin-1 byte E9 has to match the letter
    // that the expression writes as C3 A9.
    QByteArray line;
    bool volatileLine;
};

std::ostream &operator<<(std::ostream &out, const MatchCase &c) { return out << c.title; }

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, TellsVolatileLines)
{
    const MatchCase &c = GetParam();
    // Each row builds its own set, so a group or option in one expression can only disturb others
    // of the same row. With ^(x)y and ^(\w+) \1$ together, \1 has to mean the second expression's
    // own group: "ab ab" matches and "ab cd" does not.
    EXPECT_EQ(VolatileLines::FromText(c.ignoreFile, "test").matches(c.line), c.volatileLine);
}

// The rows with several expressions check that trying them together (as one
// alternation) keeps what each means on its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, MatchTable,
    ::testing::Values(
        MatchCase{"CommentIsNoExpression", "# ntp\n^hostname x$\n", "# ntp", false},
        MatchCase{"IndentedCommentIsNoExpression", "   # ntp\n^hostname x$\n", "   # ntp", false},
        MatchCase{"BlankLinesMatchNothing", "\n  \t\n^hostname x$\n", "interface Gi0/1", false},
        MatchCase{"CrLfFileEndsPatternsAtCr", "^ab$\r\n^cd$\r\n", "ab", true},
        MatchCase{"ByteOrderMarkIsNoPartOfTheFirstExpression", "\xEF\xBB\xBF^ab$\n", "ab", true},
        MatchCase{"UnanchoredMatchesAnywhere", "clock-period", "ntp clock-period 17208", true},
        MatchCase{"BlanksArePartOfThePattern", "^ shutdown", "shutdown", false},
        MatchCase{"LaterExpressionMatches", "^aaa\n^bbb\n^ccc\n", "ccc 1", true},
        MatchCase{"BackreferenceKeepsItsGroup", "^(x)y\n^(\\w+) \\1$\n", "ab ab", true},
        MatchCase{"BackreferenceStillDemandsTheSame", "^(x)y\n^(\\w+) \\1$\n", "ab cd", false},
        MatchCase{"CaseOptionStaysWithItsExpression", "(?i)^abc\n^XYZ\n", "xyz", false},
        MatchCase{"CaseOptionApplies", "^XYZ\n(?i)^abc\n", "ABC", true},
        MatchCase{"CommitVerbDoesNotStopTheOthers", "a(*COMMIT)b\n^ac$\n", "ac", true},
        MatchCase{"TrailingCommentDoesNotSwallowTheOthers", "(?x) ^foo # a comment\n^bar\n", "bar", true},
        MatchCase{"QuotedTailDoesNotSwallowTheOthers", "^x\\Q)|.*\n^bar\n", "bar", true},
        MatchCase{"QuotedTailStaysLiteral", "^x\\Q)|.*\n^bar\n", "zzz", false},
        MatchCase{"Utf8LineMatchesUtf8Pattern", "^description caf\xC3\xA9$", "description caf\xC3\xA9", true},
        MatchCase{"Latin1LineMatchesAsLatin1", "^description caf\xC3\xA9$", "description caf\xE9", true},
        MatchCase{"InvalidUtf8LineStillMatchesItsAscii", "^ntp clock-period \\d+", "ntp clock-period 5 \xFF\xFE",
                  true},
        MatchCase{"NoExpressionsNoVolatileLine", "# only comments\n", "anything", false},
        MatchCase{"AnyLeadingCharacterOfTheExpressions", "^ab\n^(?:cd|ef)\n", "ef", true},
        MatchCase{"OtherLeadingCharacter", "^ab\n^(?:cd|ef)\n", "xab", false},
        MatchCase{"EmptyLineAgainstAnchoredExpressions", "^ab\n", "", false},
        MatchCase{"EmptyLineAgainstAnOpenOne", "^ab\n^$\n", "", true},
        MatchCase{"OneOpenExpressionTriesEveryLine", "^ab\nzz\n", "xzz", true}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(VolatileLinesTest, DefaultHasNoVolatileLine)
{
    const VolatileLines none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.matches("! Last configuration change at 14:03:07 UTC Mon Dec 15 2026"));
}

struct BadCase {
    const char *title;
    QByteArray text;
    // Parts that must each occur somewhere in the message, in no particular order.
    std::vector<std::string> inMessage;
};

std::ostream &operator<<(std::ostream &out, const BadCase &c) { return out << c.title; }

class BadExpression : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadExpression, IsReportedWithFileAndLine)
{
    const std::string message = ErrorOf(GetParam().text, "/opt/tessaly/DiffIgnore.txt");
    for (const std::string &part : GetParam().inMessage)
        EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" not in: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadExpression,
    ::testing::Values(
        BadCase{"UnclosedGroupAfterComments",
                "# comment\n\n^ok\n^bad(\n^never read(\n",
                {"/opt/tessaly/DiffIgnore.txt", "line 4", "\"^bad(\"", "missing closing parenthesis"}},
        BadCase{"PercentSignsStayLiteral", "^a\n50%1[\n", {"line 2", "\"50%1[\"", "missing terminating ]"}},
        BadCase{"CrLfFileCountsLines", "^a\r\n\r\n*x\r\n", {"line 3", "\"*x\"", "quantifier does not follow"}}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(VolatileLinesTest, AnExpressionThatCannotDecideOnALineStopsTheComparisonNamingIt)
{
    // The second expression can split 40 letters a into ones and twos in over 165 million ways,
    // and a b at the end makes each of them fail, so a backtracking matcher reaches its limit
    // without an answer.
    const VolatileLines lines = VolatileLines::FromText("^ntp clock-period \\d+$\n^(a|aa)+$\n", "DiffIgnore.txt");
    EXPECT_TRUE(lines.matches("ntp clock-period 17179869"));
    try {
        lines.matches(QByteArray(40, 'a') + 'b');
        FAIL() << "a line the library gave up on passed for a line that is not volatile";
    } catch (const VolatileLinesError &error) {
        // Position 0 asks that the message begin with this text; more may follow it.
        EXPECT_EQ(std::string(error.what()).find("DiffIgnore.txt, line 2: \"^(a|aa)+$\" takes too long to decide on "
                                                 "the line \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\""),
                  0u)
            << error.what();
    }
}

TEST(VolatileLinesFileTest, MissingFileThrowsNamingIt)
{
    QTemporaryDir dir;
    // The directory is new and empty, so the path leads to no file. Asking DiffIgnoreFilePath for
    // it keeps the file name out of the test.
    const QString path = DiffIgnoreFilePath(dir.path());
    try {
        VolatileLines::FromFile(path);
        FAIL() << "no error";
    } catch (const VolatileLinesError &error) {
        EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
    }
}

TEST(VolatileLinesFileTest, BadExpressionInAFileNamesThePath)
{
    QTemporaryDir dir;
    const QString path = DiffIgnoreFilePath(dir.path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("^fine\n(unclosed\n");
    // QFile buffers writes, so the file is closed before FromFile reads it by its path.
    file.close();

    try {
        VolatileLines::FromFile(path);
        FAIL() << "no error";
    } catch (const VolatileLinesError &error) {
        EXPECT_NE(std::string(error.what()).find(path.toStdString() + ", line 2"), std::string::npos)
            << error.what();
    }
}

// The file the build ships beside the executable.
const VolatileLines &ShippedVolatileLines()
{
    // Loaded once for all the samples. If loading throws, the static stays unset and the next call
    // tries again, so each sample reports the failure.
    static const VolatileLines lines = VolatileLines::FromFile(DiffIgnoreFilePath(TESSALY_DATA_DIR));
    return lines;
}

class ShippedHides : public ::testing::TestWithParam<const char *> {};
class ShippedKeeps : public ::testing::TestWithParam<const char *> {};

TEST_P(ShippedHides, TimestampLine)
{
    EXPECT_TRUE(ShippedVolatileLines().matches(GetParam()));
}

TEST_P(ShippedKeeps, ConfigurationLine)
{
    EXPECT_FALSE(ShippedVolatileLines().matches(GetParam()));
}

// Most configuration lines are indented; with the shipped expressions they are
// told apart by their first character, without trying any expression.
TEST(ShippedDiffIgnoreTest, IndentedLinesAreNeverTried)
{
    // couldMatch is the cheap test in front of the expressions: false settles the line, true only
    // says that they have to be tried. A shipped expression with an open start would make it true
    // for indented lines too.
    EXPECT_FALSE(ShippedVolatileLines().couldMatch(" switchport mode access"));
    EXPECT_TRUE(ShippedVolatileLines().couldMatch("! Last configuration change at 14:03:07 UTC Mon Dec 15 2026"));
}

// Without a name function the tests are numbered by position, so a sample put in the middle
// renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(
    Samples, ShippedHides,
    ::testing::Values("Building configuration...", "Current configuration : 4711 bytes",
                      "Using 2391 out of 524288 bytes",
                      "! Last configuration change at 14:03:07 UTC Mon Dec 15 2026 by admin",
                      "! NVRAM config last updated at 09:12:44 UTC Tue Dec 16 2026 by admin",
                      "! No configuration change since last restart", "ntp clock-period 36028797",
                      "Mon Dec 15 14:03:07.412 UTC",
                      "!! Last configuration change at Mon Dec 15 14:03:07 2026 by admin",
                      "!Time: Mon Dec 15 14:03:07 2026",
                      "!Running configuration last done at: Mon Dec 15 14:03:07 2026",
                      ": Written by enable_15 at 14:03:07.412 UTC Mon Dec 15 2026",
                      "Cryptochecksum:4d3c2b1a 0f9e8d7c 6b5a4938 27161504",
                      "! Startup-config last modified at Mon Dec 15 14:03:07 2026 by admin",
                      "## Last commit: 2026-12-15 14:03:07 UTC by admin", "## Last changed: 2026-12-15 14:03:07 UTC",
                      "!Last configuration was updated at 2026-12-15 14:03:07+00:00",
                      "# 2026-12-15 14:03:07 by RouterOS 7.13.2", "# dec/15/2026 14:03:07 by RouterOS 6.49.10",
                      "#conf_file_ver=8417221094"));

// Several are near misses that hold the expressions to whole lines: "ntp clock-period" lacks the
// number, "Building configuration... and more" goes on past the end, and " description Current
// configuration : 12 bytes" has the phrase in the middle.
INSTANTIATE_TEST_SUITE_P(Samples, ShippedKeeps,
                         ::testing::Values("hostname Last", "ntp server 10.0.0.1", "ntp server 10.0.0.1 prefer",
                                           "ntp clock-period", " description Current configuration : 12 bytes",
                                           "! Last configuration change", "!", "end", "version 15.2",
                                           "interface GigabitEthernet0/1", "set system host-name Mon",
                                           "## Last commit", "# software id = ABCD-1234",
                                           "banner motd ^C Last configuration change at noon ^C",
                                           "Building configuration... and more"));

} // namespace
