/*
 * Checks finding, selecting, scrolling and line marking in the pane. The search cases need only a
 * document, while the navigation tests show a small window, because wrapping, scrolling and
 * painting depend on its size. Their text starts with one long line that wraps, which sets text
 * lines apart from display lines. The look of a mark is read from the painted pixels.
 */
#include "PaneLook.h"

#include "workspace/pane/FindText.h"
#include "workspace/pane/PaneLineMark.h"

#include <QImage>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Line starts: 0, 17, 33, 47.
const QString SearchedText = QStringLiteral("interface Vlan10\ninterface vlan1\nno interfaces\nInterface Gi0/1");

struct FindCase {
    const char *name;
    QString needle;
    int from;
    bool matchCase;
    // A hit counts only if neither neighbour is a letter or digit.
    bool wholeWord;
    int expected;
};

void PrintTo(const FindCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneFind : public ::testing::TestWithParam<FindCase> {};

// "vlan1" also matches at 10, but there a 0 follows, so the whole word search goes on to 17 + 10 =
// 27. "Gi0/1" is found at 47 + 10 = 57, while "0/1" has the letter i before it and is no whole
// word. An empty needle or a start past the end gives -1.
INSTANTIATE_TEST_SUITE_P(
    Searches, PaneFind,
    ::testing::Values(
        FindCase{"AnyCaseInsideAWord", "vlan1", 0, false, false, 10},
        FindCase{"AnyCaseWholeWordSkipsTheLongerWord", "vlan1", 0, false, true, 27},
        FindCase{"MatchCaseWholeWordNotFound", "Vlan1", 0, true, true, -1},
        FindCase{"MatchCaseInsideAWord", "Vlan1", 0, true, false, 10},
        FindCase{"HitAtTheStartPosition", "interface", 17, true, true, 17},
        FindCase{"StartsAfterAnEarlierHit", "interface", 1, true, true, 17},
        FindCase{"WholeWordSkipsAPlural", "interface", 18, false, true, 47},
        FindCase{"PartWordFindsThePlural", "interface", 18, false, false, 36},
        FindCase{"MatchCaseMissesCapitals", "interface", 37, true, false, -1},
        FindCase{"PunctuationBoundsAWord", "Gi0/1", 0, true, true, 57},
        FindCase{"DigitsAreWordCharacters", "0/1", 0, true, true, -1},
        FindCase{"EmptyNeedle", "", 0, false, false, -1},
        FindCase{"FromPastTheEnd", "interface", 500, false, false, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneFind, ReturnsTheFirstHitAtOrAfterTheStart)
{
    ConfigPane pane;
    pane.setConfigurationText(SearchedText);
    const FindCase &c = GetParam();
    EXPECT_EQ(FindText(*pane.document(), c.needle, c.from, c.matchCase, c.wholeWord), c.expected);
}

class PaneNavigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList lines;
        lines << QString(400, u'w');  // wraps over several display lines
        for (int i = 1; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        pane.resize(300, 200);
        pane.show();
        pane.setConfigurationText(lines.join('\n'));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Text line at the top left of the viewport; while the wrapped line is there, scrolling can
    // leave this number unchanged.
    int topLine() const { return pane.cursorForPosition(QPoint(1, 1)).blockNumber(); }

    ConfigPane pane;
};

TEST_F(PaneNavigation, SelectRangeSelectsAndCaretLineCountsTextLines)
{
    pane.selectRange(401, 6);  // "line 1", after the wrapped line
    EXPECT_EQ(pane.textCursor().selectedText(), "line 1");
    EXPECT_EQ(pane.caretLine(), 1);
}

TEST_F(PaneNavigation, SelectRangeKeepsInsideTheText)
{
    pane.selectRange(pane.document()->characterCount() - 3, 50);
    EXPECT_EQ(pane.textCursor().selectedText(), "99");
}

TEST_F(PaneNavigation, ScrollsByDisplayLinesBothWaysAndStopsAtTheTop)
{
    ASSERT_EQ(topLine(), 0);
    pane.scrollByLines(30);
    const int afterDown = topLine();
    EXPECT_GT(afterDown, 10);
    EXPECT_LT(afterDown, 30);  // the wrapped first line took several of the 30
    pane.scrollByLines(-2);
    // The lines here do not wrap, so two display lines are exactly two text lines.
    EXPECT_EQ(topLine(), afterDown - 2);
    pane.scrollByLines(-1000);
    EXPECT_EQ(topLine(), 0);
}

TEST_F(PaneNavigation, MoveCaretToEndLeavesNoSelection)
{
    pane.selectRange(10, 5);
    pane.moveCaretToEnd();
    EXPECT_EQ(pane.textCursor().position(), pane.document()->characterCount() - 1);
    EXPECT_FALSE(pane.textCursor().hasSelection());
    EXPECT_EQ(pane.caretLine(), 199);
}

TEST_F(PaneNavigation, MarkLineMarksOneWholeLineAndANewMarkReplacesIt)
{
    MarkLine(pane, 3, Qt::cyan);
    MarkLine(pane, 5, Qt::cyan);
    const QList<QTextEdit::ExtraSelection> marks = pane.extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks[0].cursor.selectedText(), "line 5");
    for (const QTextEdit::ExtraSelection &mark : marks) {
        EXPECT_EQ(mark.cursor.blockNumber(), 5);
        EXPECT_EQ(mark.format.background().color(), QColor(Qt::cyan));
    }
    DropLineMark(pane);
    EXPECT_TRUE(pane.extraSelections().isEmpty());
}

struct MarkCase {
    const char *name;
    int line;
    int offset;  // of a character on the display line looked at
};

void PrintTo(const MarkCase &c, std::ostream *out)
{
    *out << c.name;
}

// PaneNavigation already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PaneLineMarkLook : public PaneNavigation, public ::testing::WithParamInterface<MarkCase> {
protected:
    // The colour the pane shows at the right end of the text area (Qt keeps the
    // document margin clear) on the display line of the character.
    QColor colourAtTheRightEdge(int position)
    {
        // A separate cursor, so measuring does not move the pane's own caret.
        QTextCursor at(pane.document());
        at.setPosition(position);
        const int y = pane.cursorRect(at).center().y();
        const QImage shown = pane.viewport()->grab().toImage();
        // Last pixel before the margin: with a width of 280 and a margin of 4 it is 275, as
        // columns count from 0.
        const int rightEnd = shown.width() - static_cast<int>(pane.document()->documentMargin()) - 1;
        return shown.pixelColor(rightEnd, y);
    }
};

// Offsets 0 and 399 are the first and last character of the 400 character line, so they look at
// its first and last display line.
INSTANTIATE_TEST_SUITE_P(
    Lines, PaneLineMarkLook,
    ::testing::Values(MarkCase{"ShortLine", 3, 2}, MarkCase{"WrappedLineFirstDisplayLine", 0, 0},
                      MarkCase{"WrappedLineLastDisplayLine", 0, 399}, MarkCase{"LastLineOfTheText", 199, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneLineMarkLook, ReachesThePanesRightEdge)
{
    const QTextBlock line = pane.document()->findBlockByNumber(GetParam().line);
    const int position = line.position() + GetParam().offset;
    pane.selectRange(line.position(), 0);
    // Brings the line into view; otherwise its row could lie outside the grabbed image.
    pane.centerCursor();
    // Shows that the cyan found afterwards comes from the mark.
    EXPECT_NE(colourAtTheRightEdge(position), QColor(Qt::cyan));
    MarkLine(pane, GetParam().line, Qt::cyan);
    EXPECT_EQ(colourAtTheRightEdge(position), QColor(Qt::cyan));
}

} // namespace
