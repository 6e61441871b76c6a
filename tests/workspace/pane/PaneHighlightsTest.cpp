/*
 * Checks how highlights given to PaneDocument add up, and what becomes of them on edits, undo and
 * new text in a ConfigPane. Highlights are passed between beginHighlights and endHighlights,
 * either directly or by ApplyKeywords; the end of the batch also selects the last range. The looks
 * are then read back character by character with LookAt, or for a whole text with LookMap.
 */
#include "PaneLook.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "uikit/ColorValue.h"
#include "workspace/pane/PaneDocument.h"
#include "workspace/pane/PaneLineMark.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t Red = 0x0000FF;
constexpr int32_t Blue = 0xFF0000;

// The arguments of one highlight call, kept as data so the same sequence can be run in one batch
// or in several.
struct Call {
    int start;
    int length;
    bool bold;
    int32_t color;
};

struct AccumulationCase {
    const char *name;
    std::vector<Call> calls;
    // The position whose look is checked after the calls.
    int probe;
    bool bold;
    int32_t color;  // 0: no colour
};

void PrintTo(const AccumulationCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneHighlightAccumulation : public ::testing::TestWithParam<AccumulationCase> {
protected:
    // The line break is at position 10, so "klm" starts at 11.
    void SetUp() override { pane.setConfigurationText("abcdefghij\nklm"); }

    void expectTheProbedLook()
    {
        // Colour 0 stands for no colour at all, so it becomes an empty optional rather than black.
        CharLook expected{GetParam().bold, std::nullopt};
        if (GetParam().color != 0)
            expected.color = ColorFromValue(GetParam().color);
        EXPECT_EQ(LookAt(pane, GetParam().probe), expected);
    }

    ConfigPane pane;
    PaneDocument document{pane};
};

// Ranges are a start and a length. {0, 5} covers 0 to 4, so position 5 is the first outside; {2,
// 5} covers 2 to 6 and overlaps it at the probed 3. {8, 5} runs across the break at 10 and ends
// with the "l" at 12.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PaneHighlightAccumulation,
    ::testing::Values(
        AccumulationCase{"LaterColourWins", {{0, 5, false, Red}, {2, 5, false, Blue}}, 3, false, Blue},
        AccumulationCase{"LaterColourWinsWhereItStartsEarlier", {{2, 5, false, Blue}, {0, 5, false, Red}}, 3, false, Red},
        AccumulationCase{"ColourZeroLeavesTheColour", {{0, 5, false, Red}, {0, 5, false, 0}}, 3, false, Red},
        AccumulationCase{"ColourKeepsBold", {{0, 5, true, 0}, {0, 5, false, Red}}, 1, true, Red},
        AccumulationCase{"BoldKeepsColour", {{0, 5, false, Red}, {0, 5, true, 0}}, 1, true, Red},
        AccumulationCase{"NonBoldDoesNotUnbold", {{0, 5, true, Red}, {0, 5, false, Blue}}, 4, true, Blue},
        AccumulationCase{"RangeEndsBeforeItsEnd", {{0, 5, true, Red}}, 5, false, 0},
        AccumulationCase{"RangeOverALineBreakGoesOn", {{8, 5, true, 0}}, 12, true, 0},
        AccumulationCase{"SystemColourIsTheWindowText", {{6, 3, false, SystemWindowTextColor}}, 7,
                         false, SystemWindowTextColor},
        AccumulationCase{"NothingAskedNothingChanged", {{0, 9, false, 0}}, 4, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneHighlightAccumulation, InOneBatch)
{
    document.beginHighlights();
    for (const Call &call : GetParam().calls)
        document.highlight(call.start, call.length, call.bold, call.color);
    document.endHighlights();
    expectTheProbedLook();
}

// Later runs add to what earlier ones left.
TEST_P(PaneHighlightAccumulation, InABatchEach)
{
    // Uses the same table as the single batch, so starting a new batch must neither clear nor
    // reorder what is there.
    for (const Call &call : GetParam().calls) {
        document.beginHighlights();
        document.highlight(call.start, call.length, call.bold, call.color);
        document.endHighlights();
    }
    expectTheProbedLook();
}

class PaneHighlightBatch : public ::testing::Test {
protected:
    // The positions used below: "hostname" is 0 to 7, "interface" 15 to 23, "Vlan1" 25 to 29, with
    // line breaks at 14 and 30.
    void SetUp() override { pane.setConfigurationText("hostname core1\ninterface Vlan1\n shutdown"); }

    // Given as start and length, like the arguments of highlight, so the two compare directly.
    QPair<int, int> selection() const
    {
        const QTextCursor caret = pane.textCursor();
        return {caret.selectionStart(), caret.selectionEnd() - caret.selectionStart()};
    }

    ConfigPane pane;
    PaneDocument document{pane};
};

TEST_F(PaneHighlightBatch, ShowsTheHighlightsAndSelectsTheLastRangeWhenItEnds)
{
    document.beginHighlights();
    document.highlight(0, 8, true, Red);
    document.highlight(15, 9, false, 0);  // the last one need not format anything
    // While the batch is open the selection must not move yet.
    EXPECT_EQ(selection(), qMakePair(0, 0));
    document.endHighlights();
    EXPECT_EQ(selection(), qMakePair(15, 9));
    EXPECT_TRUE(LookAt(pane, 0).bold);
}

TEST_F(PaneHighlightBatch, NothingIsLeftForTheEventLoop)
{
    document.beginHighlights();
    document.highlight(0, 8, true, Red);
    document.endHighlights();
    // Stands for a selection the user makes right after the run. If the batch had put off
    // selecting its range until the event loop ran, processEvents would overwrite this one.
    pane.selectRange(25, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(selection(), qMakePair(25, 5));
}

TEST_F(PaneHighlightBatch, ABatchWithoutHighlightsLeavesTheSelection)
{
    // With no last range to select, the end of the batch must leave the existing selection as it
    // is.
    pane.selectRange(25, 5);
    document.beginHighlights();
    document.endHighlights();
    EXPECT_EQ(selection(), qMakePair(25, 5));
}

TEST_F(PaneHighlightBatch, AFailingRunStillShowsWhatItHighlighted)
{
    KeywordRules rules;
    Keyword hostname;
    hostname.Name = "hostname";
    hostname.Bold = true;
    rules.AppendKeyword(std::move(hostname));
    Keyword broken;
    broken.Name = "interface";
    broken.Expression = "(unbalanced";
    rules.AppendKeyword(std::move(broken));

    // "hostname" is applied before the unbalanced parenthesis of the second rule throws. The
    // selection of 0 to 7 shows that the batch was ended in spite of the exception; otherwise the
    // pane would be left in an open batch.
    EXPECT_THROW(ApplyKeywords(rules, document), AnalysisError);
    EXPECT_TRUE(LookAt(pane, 0).bold);
    EXPECT_EQ(selection(), qMakePair(0, 8));
}

TEST_F(PaneHighlightBatch, UndoDoesNotTakeTheHighlightingAway)
{
    document.beginHighlights();
    document.highlight(0, 8, true, Red);
    document.endHighlights();
    pane.undo();
    EXPECT_EQ(LookAt(pane, 0), (CharLook{true, ColorFromValue(Red)}));
    EXPECT_EQ(pane.configurationText(), "hostname core1\ninterface Vlan1\n shutdown");
}

TEST_F(PaneHighlightBatch, NewTextIsPlainAndTheCaretAtItsStart)
{
    document.beginHighlights();
    document.highlight(0, 8, true, Red);
    document.endHighlights();  // the caret now sits in bold red text
    // Text inserted at a caret normally takes over the character format there, so without a reset
    // the new text would come out bold red.
    pane.setConfigurationText("router ospf 1\n network 10.0.0.0");
    EXPECT_TRUE(AllPlain(pane));
    EXPECT_EQ(pane.textCursor().position(), 0);
    EXPECT_FALSE(pane.textCursor().hasSelection());
}

TEST_F(PaneHighlightBatch, ReplacingTheTextDropsTheLineMark)
{
    MarkLine(pane, 1, Qt::cyan);
    pane.setConfigurationText("other");
    EXPECT_TRUE(pane.extraSelections().isEmpty());
}

// Typing before a run, the run, then Ctrl+Z: the typing is undone and the
// highlighting stays, as the run itself is no undo step.
TEST(PaneUndo, EditsTypedBeforeAnAnalysisAreUndoneAfterIt)
{
    ConfigPane pane;
    PaneDocument document(pane);
    pane.show();
    pane.setConfigurationText("hostname core1\n");
    pane.moveCaretToEnd();
    // Real key events make the typing an ordinary undo step, unlike setting the text.
    QTest::keyClicks(&pane, "interface Vlan1");
    const int undoSteps = pane.document()->availableUndoSteps();
    ASSERT_GT(undoSteps, 0);

    KeywordRules rules;
    Keyword hostname;
    hostname.Name = "hostname";
    hostname.Bold = true;
    hostname.Color = Red;
    rules.AppendKeyword(std::move(hostname));
    ApplyKeywords(rules, document);
    // An additional step here would make the first Ctrl+Z undo the highlighting instead of the
    // typing.
    EXPECT_EQ(pane.document()->availableUndoSteps(), undoSteps);

    QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pane.configurationText(), "hostname core1\n");
    EXPECT_EQ(LookAt(pane, 0), (CharLook{true, ColorFromValue(Red)}));
    // The typed text must also still be there to redo.
    pane.redo();
    EXPECT_EQ(pane.configurationText(), "hostname core1\ninterface Vlan1");
}

// One character a position: '.' plain, 'R' bold red, 'b' blue; line breaks as they are.
QString LookMap(const ConfigPane &pane)
{
    const QString text = pane.configurationText();
    QString map;
    for (int position = 0; position < text.size(); ++position) {
        const CharLook look = LookAt(pane, position);
        // Breaks are copied so that the map has the same lines as the text. Looks the tests do not
        // expect, such as red without bold, become '?' and fail the comparison visibly.
        if (text[position] == u'\n')
            map += u'\n';
        else if (look == CharLook{})
            map += u'.';
        else if (look == CharLook{true, ColorFromValue(Red)})
            map += u'R';
        else if (look == CharLook{false, ColorFromValue(Blue)})
            map += u'b';
        else
            map += u'?';
    }
    return map;
}

// Replaces a number of characters at a position by a text; either part may be empty, which leaves
// a plain insertion or deletion.
struct EditCase {
    const char *name;
    int position;
    int removed;
    QString inserted;
    QString looks;  // LookMap afterwards
};

void PrintTo(const EditCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneHighlightsFollowEdits : public ::testing::TestWithParam<EditCase> {};

// Text typed within a highlight takes its look, but at position 8, just after "hostname", it stays
// plain, and so do pasted lines. Removing 21 characters from 4 leaves "host" and "Vlan1" on one
// line, each with its own look: "RRRRbbbbb".
INSTANTIATE_TEST_SUITE_P(
    Edits, PaneHighlightsFollowEdits,
    ::testing::Values(
        EditCase{"NoEdit", 0, 0, "", "RRRRRRRR......\n..........bbbbb\n........."},
        EditCase{"TypingBeforeMovesIt", 0, 0, "x", ".RRRRRRRR......\n..........bbbbb\n........."},
        EditCase{"TypingInsideWidensIt", 4, 0, "xy", "RRRRRRRRRR......\n..........bbbbb\n........."},
        EditCase{"TypingRightAfterStaysPlain", 8, 0, "s", "RRRRRRRR.......\n..........bbbbb\n........."},
        EditCase{"DeletingPartShrinksIt", 2, 2, "", "RRRRRR......\n..........bbbbb\n........."},
        EditCase{"DeletingItAllLeavesNothing", 0, 9, "", ".....\n..........bbbbb\n........."},
        EditCase{"ReplacingInsideKeepsIt", 2, 3, "X", "RRRRRR......\n..........bbbbb\n........."},
        EditCase{"ALineBreakInsideSplitsIt", 4, 0, "\n", "RRRR\nRRRR......\n..........bbbbb\n........."},
        EditCase{"PastedLinesInsideStayPlain", 4, 0, "a\nb", "RRRR.\n.RRRR......\n..........bbbbb\n........."},
        EditCase{"JoiningLinesKeepsBoth", 14, 1, "", "RRRRRRRR................bbbbb\n........."},
        EditCase{"LinesAboveMoveTheRest", 0, 0, "ab\ncd\n", "..\n..\nRRRRRRRR......\n..........bbbbb\n........."},
        EditCase{"DeletingAcrossLinesJoinsWhatIsLeft", 4, 21, "", "RRRRbbbbb\n........."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneHighlightsFollowEdits, KeepEachHighlightOnItsText)
{
    ConfigPane pane;
    PaneDocument document(pane);
    pane.setConfigurationText("hostname core1\ninterface Vlan1\n shutdown");
    document.beginHighlights();
    document.highlight(0, 8, true, Red);
    document.highlight(25, 5, false, Blue);
    document.endHighlights();

    const EditCase &c = GetParam();
    // Edits through a cursor of its own, as the pane's caret still holds the selection made by the
    // batch.
    QTextCursor edit(pane.document());
    edit.setPosition(c.position);
    edit.setPosition(c.position + c.removed, QTextCursor::KeepAnchor);
    edit.insertText(c.inserted);
    EXPECT_EQ(LookMap(pane), c.looks);
}

TEST(PaneHighlightsEdits, UndoAndRedoMoveThemWithTheText)
{
    ConfigPane pane;
    PaneDocument document(pane);
    pane.setConfigurationText("interface Vlan1");
    QTextCursor edit(pane.document());
    // Goes in as an undoable edit before the highlight is made, so undoing it takes away text
    // above a highlight that is newer than the edit.
    edit.insertText("hostname core1\n");
    document.beginHighlights();
    // "Vlan1" is at 25 here: 15 characters of the inserted line, then 10 for "interface ". After
    // the undo it is at 10, and the highlight must move there and back.
    document.highlight(25, 5, false, Blue);
    document.endHighlights();
    pane.undo();
    EXPECT_EQ(LookMap(pane), "..........bbbbb");
    pane.redo();
    EXPECT_EQ(LookMap(pane), "..............\n..........bbbbb");
}

TEST(PaneText, LineEndsBecomeLineFeeds)
{
    ConfigPane pane;
    // "\r\n", "\r", "\n" and "\r\n" are four breaks, hence five lines. The "\n\r\n" before "d" is
    // two of them, with one empty line in between.
    pane.setConfigurationText("a\r\nb\rc\n\r\nd");
    EXPECT_EQ(pane.configurationText(), "a\nb\nc\n\nd");
    EXPECT_EQ(PaneDocument(pane).lineCount(), 5);
    pane.clearConfiguration();
    EXPECT_TRUE(PaneDocument(pane).isEmpty());
}

} // namespace
