// The pane formats only the lines it shows, when it paints them: whatever
// brings a line into view (scrolling, an edit, a new text) must show it with
// the colours of the latest analysis and no others.
#include "PaneLook.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"
#include "uikit/ColorValue.h"
#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/PaneDocument.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int32_t Red = 0x0000FF;
constexpr int32_t Blue = 0xFF0000;
// Far more lines than the small pane can show, so a line such as 2500 is out of view while the top
// is shown.
constexpr int LineCount = 3000;
// Lines "00000 uplink", "00001 uplink", ...: line i starts at i * 13.
constexpr int LineLength = 12;
// Five digits and a space come before the word.
constexpr int WordOffset = 6;
constexpr int WordLength = 6;

// Zero padding keeps the lines equally long, which WordStart depends on. It holds for up to 100000
// lines, beyond which the number would take a sixth digit.
QString NumberedLines()
{
    QString text;
    for (int i = 0; i < LineCount; ++i)
        text += QStringLiteral("%1 uplink\n").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

int WordStart(int line)
{
    return line * (LineLength + 1) + WordOffset;
}

class PaneHighlightsInView : public ::testing::Test {
protected:
    // The pane is sized and exposed before it gets text, because the tests depend on what is
    // really painted. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        pane.resize(400, 300);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        pane.setConfigurationText(NumberedLines());
    }

    // One analysis painting the word of each line given, its selection then
    // taken away, as selected text shows in the selection's colours.
    void analyse(const std::vector<int> &lines, int32_t color)
    {
        document.beginHighlights();
        for (const int line : lines)
            document.highlight(WordStart(line), WordLength, false, color);
        document.endHighlights();
        pane.selectRange(0, 0);
    }

    // Grabbing the viewport paints it at once, which is also what makes the pane format the lines
    // in view. The image is kept for pixelsOfColour, so call this after each change whose pixels
    // are to be checked.
    void scrollTo(int line)
    {
        pane.verticalScrollBar()->setValue(line);
        shown = pane.viewport()->grab().toImage();
    }

    // The whole caret rectangle must fit, so a line cut off at the edge does not count as in view.
    bool inView(int position) const { return pane.viewport()->rect().contains(pane.cursorRect(cursorAt(position))); }

    // Pixels of about the colour within the word of the line, as last painted.
    int pixelsOfColour(int line, int32_t color) const
    {
        const QColor wanted = ColorFromValue(color);
        // These rectangles follow the current scroll position while the image dates from the last
        // scrollTo, so the two must belong together and the word must be in view.
        const QRect first = pane.cursorRect(cursorAt(WordStart(line)));
        const QRect last = pane.cursorRect(cursorAt(WordStart(line) + WordLength));
        int count = 0;
        for (int y = first.top(); y <= first.bottom(); ++y) {
            for (int x = first.left(); x <= last.left(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                const int distance = std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                                     + std::abs(pixel.blue() - wanted.blue());
                // Glyph edges are blended with the background, so near matches count. For a wanted
                // (255, 0, 0), a pixel (230, 30, 30) is 25 + 30 + 30 = 85 away and counts; white
                // is 510 away and black 255.
                count += distance < 90 ? 1 : 0;
            }
        }
        return count;
    }

    // A cursor of its own leaves the caret and selection of the pane alone.
    QTextCursor cursorAt(int position) const
    {
        QTextCursor cursor(pane.document());
        cursor.setPosition(position);
        return cursor;
    }

    CharLook look(int32_t color) const { return {false, ColorFromValue(color)}; }

    ConfigPane pane;
    PaneDocument document{pane};
    QImage shown;
};

TEST_F(PaneHighlightsInView, AHighlightFarDownIsShownWhenScrolledTo)
{
    analyse({0, 2500}, Red);
    scrollTo(0);
    // Makes sure the line starts out of view, otherwise the scrolling below would not be what
    // brings it in.
    ASSERT_FALSE(inView(WordStart(2500)));

    scrollTo(2490);
    ASSERT_TRUE(inView(WordStart(2500)));
    // LookAt and the pixel count check different things: the look reported for the character, and
    // what reached the screen.
    EXPECT_EQ(LookAt(pane, WordStart(2500)), look(Red));
    EXPECT_GT(pixelsOfColour(2500, Red), 0);
    // The neighbour is in view too but was not highlighted, so it must stay plain.
    EXPECT_EQ(LookAt(pane, WordStart(2501)), CharLook{});
    EXPECT_EQ(pixelsOfColour(2501, Red), 0);
}

TEST_F(PaneHighlightsInView, ALaterRunRecoloursLinesShownByAnEarlierOne)
{
    analyse({0, 2500}, Red);
    scrollTo(2490);
    scrollTo(0);
    analyse({0, 2500}, Blue);

    scrollTo(2490);
    EXPECT_EQ(LookAt(pane, WordStart(2500)), look(Blue));
    EXPECT_GT(pixelsOfColour(2500, Blue), 0);
    EXPECT_EQ(pixelsOfColour(2500, Red), 0);
}

// Each way the highlighting ends. The same text put back makes a line that
// kept its old formats show them at the same place.
TEST_F(PaneHighlightsInView, NothingOfAnEndedAnalysisIsShownAgain)
{
    const std::vector<std::pair<const char *, std::function<void()>>> endings = {
        {"Close All, then the same text",
         [&] {
             pane.clearConfiguration();
             pane.setConfigurationText(NumberedLines());
         }},
        {"the same text loaded again", [&] { pane.setConfigurationText(NumberedLines()); }},
        {"device output", [&] { DeviceTextAppender(pane).append(QStringLiteral("\nRouter#")); }},
    };
    for (const auto &[name, end] : endings) {
        SCOPED_TRACE(name);
        // Each ending starts from fresh text and a fresh analysis, so nothing carries over from
        // the one before.
        pane.setConfigurationText(NumberedLines());
        analyse({0, 2500}, Red);
        scrollTo(2490);
        scrollTo(0);
        end();

        // Checked before any scrolling, so the old look must be gone without the line being
        // painted again.
        EXPECT_EQ(LookAt(pane, WordStart(2500)), CharLook{});
        scrollTo(0);
        EXPECT_EQ(LookAt(pane, WordStart(0)), CharLook{});
        EXPECT_EQ(pixelsOfColour(0, Red), 0);
        analyse({1000}, Blue);
        scrollTo(2490);
        EXPECT_EQ(LookAt(pane, WordStart(2500)), CharLook{});
        EXPECT_EQ(pixelsOfColour(2500, Red), 0);
        scrollTo(995);
        EXPECT_GT(pixelsOfColour(1000, Blue), 0);
    }
}

TEST_F(PaneHighlightsInView, LinesAnEditBringsIntoViewShowTheirColours)
{
    analyse({0, 200}, Red);
    scrollTo(0);
    ASSERT_FALSE(inView(WordStart(200)));

    QTextCursor lines(pane.document());
    lines.setPosition(WordStart(190) - WordOffset, QTextCursor::KeepAnchor);
    lines.removeSelectedText();
    scrollTo(0);
    EXPECT_EQ(LookAt(pane, WordStart(10)), look(Red));
    EXPECT_GT(pixelsOfColour(10, Red), 0);

    pane.undo();
    scrollTo(195);
    EXPECT_GT(pixelsOfColour(200, Red), 0);
}

TEST_F(PaneHighlightsInView, ALineTakingThePlaceOfADeletedOneKeepsItsOwnLook)
{
    analyse({3, 5}, Red);
    scrollTo(0);
    ASSERT_GT(pixelsOfColour(5, Red), 0);

    QTextCursor line(pane.document());
    line.setPosition(WordStart(5) - WordOffset);
    line.setPosition(WordStart(6) - WordOffset, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    scrollTo(0);
    EXPECT_EQ(pixelsOfColour(5, Red), 0);
    EXPECT_EQ(LookAt(pane, WordStart(5)), CharLook{});
    EXPECT_GT(pixelsOfColour(3, Red), 0);
}

// The sample under the default template, looked at a page at a time from the
// top to the end: every character in view looks as the run painted it.
TEST(PaneSampleInView, EveryPageShowsWhatTheRunPainted)
{
    ConfigPane pane;
    pane.resize(500, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.setConfigurationText(
        ReadTextFile(QStringLiteral(TESSALY_DATA_DIR "/Sample/LA_World_Trade_Center_Core_Switch_Config.txt")));
    const QString text = pane.configurationText();
    const QString defaultTemplate = QStringLiteral(TESSALY_DATA_DIR "/DefaultScript/DefaultScript.txt");
    // Built from the text as the pane returns it, so line ends are already the same and positions
    // can be compared directly.
    TextDocument reference(text);
    const KeywordRules rules = ReadScriptTemplate(defaultTemplate);
    ApplyKeywords(rules, reference);
    PaneDocument document(pane);
    ApplyKeywords(rules, document);
    // Ending a batch selects its last range; this takes that selection away again.
    pane.selectRange(0, 0);

    // Adds the highlights up by the pane's rule: bold stays once set, and the latest colour other
    // than 0 wins.
    std::vector<CharLook> expected(text.size());
    for (const TextDocument::Highlight &h : reference.highlights()) {
        for (int p = h.start; p < h.start + h.length; ++p) {
            expected[p].bold = expected[p].bold || h.bold;
            if (h.color != 0)
                expected[p].color = ColorFromValue(h.color);
        }
    }
    ASSERT_FALSE(reference.highlights().empty());

    QScrollBar &bar = *pane.verticalScrollBar();
    int pages = 0;
    for (int top = 0; top <= bar.maximum(); top += bar.pageStep(), ++pages) {
        bar.setValue(top);
        // The image is not needed; grabbing it makes the pane paint, and so format, the lines of
        // this page.
        pane.viewport()->grab();
        // The lines in view are found from the top and bottom pixel rows of the viewport.
        const QTextBlock first = pane.cursorForPosition(QPoint(0, 0)).block();
        const QTextBlock last = pane.cursorForPosition(QPoint(0, pane.viewport()->height() - 1)).block();
        for (QTextBlock line = first; line.isValid() && line.blockNumber() <= last.blockNumber(); line = line.next()) {
            // The length of a block includes its separator, which has no look to check, hence the
            // - 1.
            for (int p = line.position(); p < line.position() + line.length() - 1; ++p)
                ASSERT_EQ(LookAt(pane, p), expected[p]) << "page at line " << top << ", position " << p;
        }
    }
    // Guards against a sample or scroll range so short that hardly any paging took place.
    EXPECT_GT(pages, 10);
}

} // namespace
