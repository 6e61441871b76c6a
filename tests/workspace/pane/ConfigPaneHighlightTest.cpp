/*
 * Checks how bold and colour requests build up on the pane's text, and what happens to caret, undo
 * and line mark around them. The tests make a batch of highlight calls and close it with
 * finishFormatting or by running the event loop before they look at the result. Replacing the text
 * starts afresh with plain characters and the caret at the start.
 */
#include "PaneLook.h"

#include "analysis/Keyword.h"
#include "uikit/ColorValue.h"

#include <QCoreApplication>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Red sits in the low byte and blue in the high one, the reverse of Qt's 0xRRGGBB order, so values
// go through ColorFromValue before they are compared.
constexpr int32_t Red = 0x0000FF;
constexpr int32_t Blue = 0xFF0000;

struct Call {
    int start;
    int length;
    bool bold;
    int32_t color;
};

struct AccumulationCase {
    const char *name;
    std::vector<Call> calls;
    // Zero-based position of the character whose look is compared after all calls.
    int probe;
    bool bold;
    int32_t color;  // 0: no colour
};

void PrintTo(const AccumulationCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneHighlightAccumulation : public ::testing::TestWithParam<AccumulationCase> {};

// Ranges are start and length: {0, 5} covers 0 to 4, so probe 5 stays plain. In LaterColourWins
// the red covers 0 to 4 and the blue 2 to 6; probe 3 lies in both and ends up blue. Bold is only
// ever added, and colour 0 leaves an earlier colour standing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PaneHighlightAccumulation,
    ::testing::Values(
        AccumulationCase{"LaterColourWins", {{0, 5, false, Red}, {2, 5, false, Blue}}, 3, false, Blue},
        AccumulationCase{"ColourZeroLeavesTheColour", {{0, 5, false, Red}, {0, 5, false, 0}}, 3, false, Red},
        AccumulationCase{"ColourKeepsBold", {{0, 5, true, 0}, {0, 5, false, Red}}, 1, true, Red},
        AccumulationCase{"BoldKeepsColour", {{0, 5, false, Red}, {0, 5, true, 0}}, 1, true, Red},
        AccumulationCase{"NonBoldDoesNotUnbold", {{0, 5, true, Red}, {0, 5, false, Blue}}, 4, true, Blue},
        AccumulationCase{"RangeEndsBeforeItsEnd", {{0, 5, true, Red}}, 5, false, 0},
        AccumulationCase{"SystemColourIsTheWindowText", {{6, 3, false, SystemWindowTextColor}}, 7,
                         false, SystemWindowTextColor},
        AccumulationCase{"NothingAskedNothingChanged", {{0, 9, false, 0}}, 4, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneHighlightAccumulation, GivesTheProbedCharacterItsLook)
{
    ConfigPane pane;
    pane.setConfigurationText("abcdefghij\nklm");
    for (const Call &call : GetParam().calls)
        pane.highlight(call.start, call.length, call.bold, call.color);
    // Closes the batch at once, without waiting for the event loop.
    pane.finishFormatting();
    CharLook expected{GetParam().bold, std::nullopt};
    if (GetParam().color != 0)
        expected.color = ColorFromValue(GetParam().color);
    EXPECT_EQ(LookAt(pane, GetParam().probe), expected);
}

class PaneHighlightBatch : public ::testing::Test {
protected:
    void SetUp() override { pane.setConfigurationText("hostname core1\ninterface Vlan1\n shutdown"); }

    // Gives start and length, whichever end of the selection the caret is on.
    QPair<int, int> selection() const
    {
        const QTextCursor caret = pane.textCursor();
        return {caret.selectionStart(), caret.selectionEnd() - caret.selectionStart()};
    }

    ConfigPane pane;
};

TEST_F(PaneHighlightBatch, TheEventLoopLeavesTheSelectionOnTheLastRange)
{
    pane.highlight(0, 8, true, Red);
    pane.highlight(15, 9, false, 0);  // the last one need not format anything
    QCoreApplication::processEvents();
    EXPECT_EQ(selection(), qMakePair(15, 9));
    EXPECT_TRUE(LookAt(pane, 0).bold);
}

TEST_F(PaneHighlightBatch, ASelectionMadeBeforeTheEventLoopIsKept)
{
    pane.highlight(0, 8, true, Red);
    // Selects "Vlan1" while the batch is still open; closing it must not move the selection back
    // to the highlighted range.
    pane.selectRange(25, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(selection(), qMakePair(25, 5));
}

TEST_F(PaneHighlightBatch, UndoDoesNotTakeTheHighlightingAway)
{
    pane.highlight(0, 8, true, Red);
    pane.finishFormatting();
    pane.undo();
    EXPECT_EQ(LookAt(pane, 0), (CharLook{true, ColorFromValue(Red)}));
    EXPECT_EQ(pane.line(0), "hostname core1");
}

TEST_F(PaneHighlightBatch, NewTextIsPlainWhereverTheCaretWas)
{
    pane.highlight(0, 8, true, Red);
    pane.finishFormatting();  // the caret now sits in bold red text
    // Qt gives inserted text the format at the cursor, so without a reset the new text would come
    // out bold and red.
    pane.setConfigurationText("router ospf 1\n network 10.0.0.0");
    EXPECT_TRUE(AllPlain(pane));
    EXPECT_EQ(pane.textCursor().position(), 0);
    EXPECT_FALSE(pane.textCursor().hasSelection());
}

TEST_F(PaneHighlightBatch, ReplacingTheTextDropsTheLineMark)
{
    pane.markLine(1, Qt::cyan);
    pane.setConfigurationText("other");
    EXPECT_TRUE(pane.extraSelections().isEmpty());
}

TEST(PaneText, LineEndsBecomeLineFeeds)
{
    ConfigPane pane;
    // CRLF counts as one break, but an LF followed by CRLF as two, which leaves the empty fourth
    // line.
    pane.setConfigurationText("a\r\nb\rc\n\r\nd");
    EXPECT_EQ(pane.configurationText(), "a\nb\nc\n\nd");
    EXPECT_EQ(pane.lineCount(), 5);
    pane.clearConfiguration();
    EXPECT_TRUE(pane.isEmpty());
}

} // namespace
