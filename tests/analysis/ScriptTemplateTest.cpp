/*
 * Writes script templates to files, reads them with ReadScriptTemplate and compares the resulting
 * rule table field by field. Small line lists pin down where a rule block starts and ends and how
 * names and expressions are cut out. Further tests cover the syntax of colour values, text
 * encodings and line ends, errors, and very large or binary input.
 */
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "TemplateFile.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ExpectedRule {
    QString name;
    QString expression = {};
    int32_t color = 0;
    bool bold = false;
    bool duplicate = false;
    bool firstWord = false;
    bool sum = false;
};

// Compares the whole table in order, flags that should be off included, and expects that no rule
// was dropped.
void ExpectTable(const KeywordRules &rules, const std::vector<ExpectedRule> &expected)
{
    // Ends this helper on a mismatch, so the loop does not index past the end of the shorter
    // table.
    ASSERT_EQ(rules.KeywordCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(rules.DroppedKeywordCount(), 0);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "rule " << i);
        const Keyword &k = rules.KeywordTable()[i];
        EXPECT_EQ(k.Name, expected[i].name);
        EXPECT_EQ(k.Expression, expected[i].expression);
        EXPECT_EQ(k.Color, expected[i].color);
        EXPECT_EQ(k.Bold, expected[i].bold);
        EXPECT_EQ(k.Duplicate, expected[i].duplicate);
        EXPECT_EQ(k.FirstWord, expected[i].firstWord);
        EXPECT_EQ(k.Sum, expected[i].sum);
    }
}

class ScriptTemplateTest : public ::testing::Test {};

// The empty line ends the block of "shutdown", so the FIRST WORD after it is ignored and that rule
// keeps just SUM. The keyword line after [STOP] is not read.
TEST_F(ScriptTemplateTest, WorkedExampleOfSixteenLines)
{
    TemplateFile file(QStringList{
        "; interface checks",
        "[START]",
        "[IF KEYWORD = \"interface\"]",
        "[EXPRESSION = ^interface]",
        "BOLD",
        "COLOR = 255",
        "DUPLICATE",
        "[IF KEYWORD = \"shutdown\"]",
        "SUM",
        "",
        "FIRST WORD",
        "[IF KEYWORD = \"hostname\"]",
        "FIRST WORD",
        "SUM",
        "[STOP]",
        "[IF KEYWORD = \"vlan\"]",
    });
    ExpectTable(ReadScriptTemplate(file.path()), {
        {.name = "interface", .expression = "^interface", .color = 255, .bold = true, .duplicate = true},
        {.name = "shutdown", .sum = true},
        {.name = "hostname", .firstWord = true, .sum = true},
    });
}

struct ReaderCase {
    const char *title;
    QStringList lines;
    std::vector<ExpectedRule> rules;
};

// GoogleTest prints the parameter with this operator when a case fails.
std::ostream &operator<<(std::ostream &out, const ReaderCase &c) { return out << c.title; }

class TemplateReaderCases : public ScriptTemplateTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(TemplateReaderCases, ReadsTheRulesOfTheTemplate)
{
    TemplateFile file(GetParam().lines);
    ExpectTable(ReadScriptTemplate(file.path()), GetParam().rules);
}

const QString K = "[IF KEYWORD = \"k\"]";

// The name is cut out by position: 15 characters go at the front and 2 at the end, whatever they
// are. [IF KEYWORD = ""] has 17 characters and leaves nothing, while the 21 of [IF KEYWORD =
// vlan10] leave "lan1". An expression loses its 14 character prefix and its last character,
// bracket or not. A block takes at most six option lines, and a line that is no option, such as a
// comment or an indented word, ends it early.
INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateReaderCases,
    ::testing::Values(
        ReaderCase{"NoStartLineYieldsNothing", {K, "SUM"}, {}},
        ReaderCase{"PreambleKeywordLinesIgnored", {K, "[START]", "[IF KEYWORD = \"a\"]"}, {{.name = "a"}}},
        ReaderCase{"StartIsAPrefixTest", {"[START] here", "[IF KEYWORD = \"a\"]"}, {{.name = "a"}}},
        ReaderCase{"SecondStartIgnored", {"[START]", "[START]", K}, {{.name = "k"}}},
        ReaderCase{"SeventeenCharacterLineGivesEmptyName", {"[START]", "[IF KEYWORD = \"\"]"}, {{.name = ""}}},
        ReaderCase{"NameWithoutQuotesLosesItsEnds", {"[START]", "[IF KEYWORD = vlan10]"}, {{.name = "lan1"}}},
        ReaderCase{"IndentedOptionEndsBlock", {"[START]", K, "  BOLD"}, {{.name = "k"}}},
        ReaderCase{"LowerCaseOptionEndsBlock", {"[START]", K, "bold"}, {{.name = "k"}}},
        ReaderCase{"OptionsArePrefixTests", {"[START]", K, "BOLDLY", "SUMMARY", "FIRST WORDS", "DUPLICATES"},
                   {{.name = "k", .bold = true, .duplicate = true, .firstWord = true, .sum = true}}},
        ReaderCase{"SeventhOptionLineIsOutsideTheBlock",
                   {"[START]", K, "SUM", "SUM", "SUM", "SUM", "SUM", "SUM", "BOLD"}, {{.name = "k", .sum = true}}},
        ReaderCase{"CommentEndsBlock", {"[START]", K, "; note", "BOLD"}, {{.name = "k"}}},
        ReaderCase{"BlockRunsToEndOfFile", {"[START]", K, "BOLD", "COLOR = $FF0000"},
                   {{.name = "k", .color = 0xFF0000, .bold = true}}},
        ReaderCase{"LaterOptionOverridesEarlier", {"[START]", K, "COLOR = 1", "[EXPRESSION = a]", "COLOR = 2", "[EXPRESSION = b]"},
                   {{.name = "k", .expression = "b", .color = 2}}},
        ReaderCase{"ExpressionWithoutClosingBracketLosesLastCharacter", {"[START]", K, "[EXPRESSION = ^interface"},
                   {{.name = "k", .expression = "^interfac"}}},
        ReaderCase{"EmptyExpression", {"[START]", K, "[EXPRESSION = ]"}, {{.name = "k"}}},
        ReaderCase{"BareExpressionPrefix", {"[START]", K, "[EXPRESSION = "}, {{.name = "k"}}},
        ReaderCase{"CommentedStopDoesNotStop", {"[START]", ";[STOP]", K}, {{.name = "k"}}},
        ReaderCase{"StopAfterOptionsTakesEffect", {"[START]", K, "SUM", "[STOP]", "[IF KEYWORD = \"x\"]"},
                   {{.name = "k", .sum = true}}},
        ReaderCase{"FromAndEndLinesArePassedOver", {"[START]", "[FROM 1 TO 5]", K, "[END]", "BOLD"}, {{.name = "k"}}},
        ReaderCase{"NextKeywordLineEndsBlock", {"[START]", K, "[IF KEYWORD = \"b\"]", "BOLD"},
                   {{.name = "k"}, {.name = "b", .bold = true}}}),
    [](const auto &info) { return std::string(info.param.title); });

struct ColorCase {
    const char *text;
    int32_t value;
};

class ColorValues : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorValues, ParsesTheIntegerSyntax)
{
    EXPECT_EQ(ParseColorValue(GetParam().text), GetParam().value) << GetParam().text;
}

// A leading $, x or 0x means hexadecimal, but a leading zero does not mean octal: "010" is 10.
// Hexadecimal values may use all 32 bits and wrap into the signed range, so $FF000008 becomes
// -16777208.
INSTANTIATE_TEST_SUITE_P(Accepted, ColorValues,
                         ::testing::Values(ColorCase{"0", 0}, ColorCase{"255", 255}, ColorCase{"  255", 255},
                                           ColorCase{"+255", 255}, ColorCase{"-1", -1}, ColorCase{"$FF", 255},
                                           ColorCase{"$ff", 255}, ColorCase{"0xff", 255}, ColorCase{"0XFF", 255},
                                           ColorCase{"xFF", 255}, ColorCase{"XfF", 255}, ColorCase{"010", 10},
                                           ColorCase{"$FF000008", static_cast<int32_t>(0xFF000008u)},
                                           ColorCase{"-$FF", -255}, ColorCase{"2147483647", 2147483647},
                                           ColorCase{"-2147483648", INT32_MIN}));

class BadColorValues : public ::testing::TestWithParam<const char *> {};

TEST_P(BadColorValues, AreNotValidIntegers)
{
    // Reaching FAIL means that the value was accepted; the catch checks that the error is the one
    // about the number format.
    try {
        ParseColorValue(GetParam());
        FAIL() << "accepted " << GetParam();
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().contains("is not a valid integer")) << e.what();
    }
}

// Spaces are allowed in front but not behind, and a tab not even in front. 2147483648 is one above
// the signed maximum, $100000000 needs 33 bits, a sign must come before the prefix, and the last
// entry is a digit outside ASCII.
INSTANTIATE_TEST_SUITE_P(Rejected, BadColorValues,
                         ::testing::Values("", " ", "red", "255 ", "25 5", "$", "0x", "-", "$FFG", "1.5",
                                           "2147483648", "$100000000", "\t255", "0x-1", "٣"));

// The first rule is complete and valid, but the exception replaces the whole table, so the caller
// gets no partial result.
TEST_F(ScriptTemplateTest, BadColourYieldsNoRulesAndNamesTheValue)
{
    TemplateFile bad(QStringList{"[START]", "[IF KEYWORD = \"a\"]", "[IF KEYWORD = \"b\"]", "COLOR = red"});
    try {
        ReadScriptTemplate(bad.path());
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_EQ(e.message(), "'red' is not a valid integer value");
    }
}

// The message has to carry both the path and the reason given by the system.
TEST_F(ScriptTemplateTest, UnreadableFileNamesIt)
{
    const QString missing = "/nonexistent/DefaultScript.txt";
    try {
        ReadScriptTemplate(missing);
        FAIL() << "no error";
    } catch (const AnalysisError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
        EXPECT_TRUE(e.message().contains("No such file or directory")) << e.what();
    }
}

struct EncodingCase {
    const char *title;
    QByteArray bytes;
};

std::ostream &operator<<(std::ostream &out, const EncodingCase &c) { return out << c.title; }

class TemplateEncodings : public ScriptTemplateTest, public ::testing::WithParamInterface<EncodingCase> {};

// All encodings must end in one and the same table; the accented letter shows whether the bytes
// were decoded correctly.
TEST_P(TemplateEncodings, ReadTheSameRules)
{
    TemplateFile file(GetParam().bytes);
    ExpectTable(ReadScriptTemplate(file.path()), {{.name = QString::fromUtf8("caf\u00e9"), .bold = true}, {.name = "b", .sum = true}});
}

// Puts the byte order mark in front and then writes each UTF-16 unit as two bytes. U+00E9 becomes
// 00 E9 in big-endian order and E9 00 in little-endian order.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

// Mixes CR LF, a lone CR and a lone LF and has no break at the end, so each kind must end a line
// and the last line must still be read.
const QString EncodedTemplate = QString::fromUtf8("[START]\r\n[IF KEYWORD = \"caf\u00e9\"]\rBOLD\n[IF KEYWORD = \"b\"]\r\nSUM");

// In the Latin-1 case the accented letter is the single byte E9 before a quote, which is not valid
// UTF-8, so the reader must decode the file as eight-bit text to get the same name.
INSTANTIATE_TEST_SUITE_P(
    BomsAndLineEnds, TemplateEncodings,
    ::testing::Values(EncodingCase{"Utf8WithoutBom", EncodedTemplate.toUtf8()},
                      EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" + EncodedTemplate.toUtf8()},
                      EncodingCase{"Utf16LittleEndian", Utf16(EncodedTemplate, false)},
                      EncodingCase{"Utf16BigEndian", Utf16(EncodedTemplate, true)},
                      EncodingCase{"EightBitLatin1", EncodedTemplate.toLatin1()}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(ScriptTemplateTest, BinaryFileYieldsNoRulesWithoutCrashing)
{
    QByteArray bytes;
    // 7919 is odd, so the low byte runs through all 256 values, zero included, before it repeats.
    // No [START] line comes up, hence no rules.
    for (int i = 0; i < 1 << 16; ++i)
        bytes.append(static_cast<char>((i * 7919) & 0xFF));
    TemplateFile file(bytes);
    EXPECT_EQ(ReadScriptTemplate(file.path()).KeywordCount(), 0);
}

// The keywords past the capacity are counted, 10000 - 100 = 9900, and reading goes on without an
// error. The last kept rule, k99, still gets the SUM line that follows it.
TEST_F(ScriptTemplateTest, TenThousandKeywordLinesKeepTheFirstHundred)
{
    QStringList lines{"[START]"};
    for (int i = 0; i < 10000; ++i)
        lines << QString("[IF KEYWORD = \"k%1\"]").arg(i) << "SUM";
    TemplateFile file(lines);
    const KeywordRules rules = ReadScriptTemplate(file.path());
    EXPECT_EQ(rules.KeywordCount(), KeywordCapacity);
    EXPECT_EQ(rules.DroppedKeywordCount(), 10000 - KeywordCapacity);
    EXPECT_EQ(rules.KeywordTable()[99].Name, "k99");
    EXPECT_TRUE(rules.KeywordTable()[99].Sum);
}

// The name of 1048576 characters must come back whole, with no limit on line length cutting it.
TEST_F(ScriptTemplateTest, MegabyteLineIsJustALongName)
{
    const QString longName(1 << 20, 'n');
    TemplateFile file(QStringList{"[START]", "[IF KEYWORD = \"" + longName + "\"]"});
    const KeywordRules rules = ReadScriptTemplate(file.path());
    ASSERT_EQ(rules.KeywordCount(), 1);
    EXPECT_EQ(rules.KeywordTable()[0].Name, longName);
}

} // namespace
