// The pane and the plain-text document must agree on lines and positions:
// the same rules over the same text format the same characters.
#include "PaneLook.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "analysis/TextTree.h"
#include "uikit/ColorValue.h"
#include "workspace/pane/PaneDocument.h"

#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the lowest byte and blue in the highest, the reverse of the usual RRGGBB notation.
// ColorFromValue turns such a value into the colour the pane is compared with.
constexpr int32_t Red = 0x0000FF;
constexpr int32_t Blue = 0xFF0000;
constexpr int32_t Green = 0x008000;

// The order of the rules matters, as a later colour replaces an earlier one on the same
// characters. The set mixes rules with and without an expression, with and without colour, and
// with overlapping ranges, so that a shift in position shows up in several ways.
KeywordRules Rules()
{
    KeywordRules rules;
    const auto add = [&](QString name, QString expression, int32_t color, bool bold, bool firstWord) {
        Keyword keyword;
        keyword.Name = std::move(name);
        keyword.Expression = std::move(expression);
        keyword.Color = color;
        keyword.Bold = bold;
        keyword.FirstWord = firstWord;
        rules.AppendKeyword(std::move(keyword));
    };
    add("hostname", "", Red, true, true);
    add("interface", "^interface ", Blue, false, false);
    add("Vlan", "", 0, true, false);  // overlaps the interface lines: bold on top of blue
    add("shutdown", " shutdown$", Green, false, false);
    add("uplink", "", Red, false, false);
    add("Vlan1", "", Green, false, false);  // later colour over an earlier bold range
    return rules;
}

// What every character should look like after the recorded highlights.
std::vector<CharLook> ExpectedLooks(const TextDocument &document, int length)
{
    // One entry for each character, plain at first. The highlights must come from a text of this
    // length, as their positions index the vector unchecked.
    std::vector<CharLook> looks(length);
    for (const TextDocument::Highlight &h : document.highlights()) {
        for (int p = h.start; p < h.start + h.length; ++p) {
            // Bold adds up while colour is replaced: a bold range of colour 0 over a blue one that
            // is not bold gives bold blue.
            looks[p].bold = looks[p].bold || h.bold;
            if (h.color != 0)
                looks[p].color = ColorFromValue(h.color);
        }
    }
    return looks;
}

struct PositionCase {
    const char *name;
    QString text;
};

void PrintTo(const PositionCase &c, std::ostream *out)
{
    *out << c.name;
}

class PanePositionRule : public ::testing::TestWithParam<PositionCase> {};

// 13 + 300 + 13 characters. The long run without a space pushes both names far beyond the width of
// a 300 pixel pane, so a count of display lines in place of text lines would misplace them.
const QString LongDescription = QStringLiteral(" description ") + QString(300, u'x') + QStringLiteral(" uplink Vlan1");

// Positions count UTF-16 units. The four-byte UTF-8 sequence becomes two of them: after "hostname
// " it fills positions 9 and 10, and the line break is at 11. Counting it as one would shift the
// highlights behind it.
INSTANTIATE_TEST_SUITE_P(
    Texts, PanePositionRule,
    ::testing::Values(
        PositionCase{"LineFeeds", "hostname core1\ninterface Vlan1\n shutdown\ninterface Vlan10\n description uplink"},
        PositionCase{"CrLf", "hostname core1\r\ninterface Vlan1\r\n shutdown\r\ninterface Vlan10\r\n description uplink\r\n"},
        PositionCase{"LoneCr", "hostname core1\rinterface Vlan1\r shutdown\r\r description uplink"},
        PositionCase{"WrappingLine", "interface Vlan1\n" + LongDescription + "\n shutdown\nhostname x"},
        PositionCase{"EmptyLinesAndFinalBreak", "\n\nhostname core1\n\ninterface Vlan1\n"},
        PositionCase{"TwoUnitCharacters", QString::fromUtf8("hostname \xF0\x9D\x84\x9E\n \xF0\x9D\x84\x9E uplink Vlan1\n"
                                                            "interface Vlan1 \xC3\xA9 shutdown")},
        PositionCase{"NameNotFirst", " hostname x\nno interface Vlan1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PanePositionRule, FormatsTheSameCharactersAsThePlainTextDocument)
{
    const QString text = GetParam().text;
    ConfigPane pane;
    PaneDocument document(pane);
    pane.resize(300, 200);
    pane.show();
    pane.setConfigurationText(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    TextDocument reference(text);

    // Checked first and fatally, since the loop below reads both documents by the same index.
    ASSERT_EQ(document.lineCount(), reference.lineCount());
    for (int i = 0; i < reference.lineCount(); ++i)
        ASSERT_EQ(document.line(i), reference.line(i)) << "line " << i;
    // CRLF takes one position in the pane, so the looks are compared over the text with its line
    // ends reduced to LF, not over the raw input.
    const QString normalized = NormalizeLineEnds(text);
    ASSERT_EQ(pane.configurationText(), normalized);

    const KeywordRules rules = Rules();
    ApplyKeywords(rules, reference);
    ApplyKeywords(rules, document);

    // Without any highlight, two plain texts would agree and the comparison would pass without
    // testing anything.
    ASSERT_FALSE(reference.highlights().empty());
    const std::vector<CharLook> expected = ExpectedLooks(reference, static_cast<int>(normalized.size()));
    for (int p = 0; p < normalized.size(); ++p) {
        // A line break has no look of its own to compare.
        if (normalized[p] != u'\n') {
            EXPECT_EQ(LookAt(pane, p), expected[p]) << "position " << p;
        }
    }
}

TEST(PaneWrapping, ALongLineIsOneLineOverSeveralDisplayLines)
{
    ConfigPane pane;
    pane.resize(300, 200);
    pane.show();
    pane.setConfigurationText(LongDescription + "\nnext");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Lets pending resize and layout events run before the display lines are counted.
    QCoreApplication::processEvents();

    // The document counts lines of text, whereas the layout of the first block counts the rows it
    // is wrapped into.
    EXPECT_EQ(PaneDocument(pane).lineCount(), 2);
    EXPECT_GT(pane.document()->firstBlock().layout()->lineCount(), 1);
}

struct LinesCase {
    const char *name;
    QString text;
    QStringList lines;
};

void PrintTo(const LinesCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneLines : public ::testing::TestWithParam<LinesCase> {};

// A line break closes a line, and text after the last break forms one more only if there is some.
// "a\n\n" thus has the lines "a" and "", and "\n" has a single empty one.
INSTANTIATE_TEST_SUITE_P(
    Texts, PaneLines,
    ::testing::Values(LinesCase{"EmptyTextHasNoLine", "", {}},
                      LinesCase{"ALineBreakAloneIsOneEmptyLine", "\n", {""}},
                      LinesCase{"NoFinalLineBreak", "a\nb", {"a", "b"}},
                      LinesCase{"AFinalLineBreakStartsNoLine", "a\nb\n", {"a", "b"}},
                      LinesCase{"AnEmptyLineBeforeTheFinalBreakIsALine", "a\n\n", {"a", ""}},
                      LinesCase{"FinalCrLf", "a\r\n\r\n", {"a", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneLines, AreWhatTheLineBreaksSeparate)
{
    ConfigPane pane;
    // Created before the text is set, so it has to reflect what the pane holds now, not what it
    // held at construction.
    PaneDocument document(pane);
    pane.setConfigurationText(GetParam().text);
    QStringList lines;
    for (int i = 0; i < document.lineCount(); ++i)
        lines << document.line(i);
    EXPECT_EQ(lines, GetParam().lines);
    // Having no text is not the same as having only empty lines: "\n" is not empty and has one
    // line.
    EXPECT_EQ(document.isEmpty(), GetParam().text.isEmpty());
    EXPECT_EQ(TextDocument(GetParam().text).lineCount(), GetParam().lines.size());
}

// A rule that counts blank lines finds none after the last line.
TEST(PaneLineCount, AFinalLineBreakAddsNoBlankLineToCount)
{
    ConfigPane pane;
    PaneDocument document(pane);
    // The expression matches "end", the blank line and "end", which makes 3. An empty line counted
    // after the final break would make it 4.
    pane.setConfigurationText("end\n\nend\n");
    KeywordRules rules;
    Keyword end;
    end.Name = "end";
    end.Expression = "^$|^end";
    end.Duplicate = true;
    end.Sum = true;
    rules.AppendKeyword(std::move(end));
    TextTree tree;
    const AnalysisResult result = RunAnalysis(rules, document, tree, "Self Defined Mode");

    ASSERT_EQ(result.StatCount(), 1);
    EXPECT_EQ(result.StatTable[0].Count, 3);
    EXPECT_EQ(tree.outline(), (QStringList{"Self Defined Mode", "  end", "    end"}));
}

} // namespace
