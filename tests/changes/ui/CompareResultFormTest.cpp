/*
 * Opens real comparison windows and checks what they show: counts, rows, colours, moves between
 * changes, the toggle for unchanged lines and the copied text. Tests get their window from
 * compare(), which starts the comparison and waits for its lines, so rows can be read and buttons
 * clicked at once. The tests leave their windows open; the base fixture's destructor deletes them.
 * ChangeNavigationTest adds a 200-line text whose four changes lie far apart.
 */
#include "CompareUiTesting.h"

#include "changes/VolatileLines.h"
#include "changes/ui/CompareMessages.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>

namespace {

// "line 1" to "line N", each ending in "\n".
QByteArray NumberedLines(int count)
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += "line " + QByteArray::number(line) + '\n';
    return text;
}

class CompareResultFormTest : public CompareUiTest {
protected:
    // A window comparing the two texts, with its lines shown.
    TCompareResultForm &compare(const QByteArray &oldText, const QByteArray &newText)
    {
        auto *window = new TCompareResultForm(QStringLiteral("ConfDB / old"), QStringLiteral("ConfDB / new"));
        window->show();
        window->Compare(oldText, newText,
                        VolatileLines::FromText("^! Last configuration change at\n", QStringLiteral("test")));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a window. After a timeout the test goes on with whatever the window shows.
        EXPECT_TRUE(WaitForResult(*window));
        // Every line follows the changes unless there are none.
        if (StatusCounts(*window) != IdenticalText()) {
            EXPECT_TRUE(QTest::qWaitFor([window] { return window->hasAllLines(); }, 60000));
        }
        return *window;
    }

    static QCheckBox &showUnchanged(TCompareResultForm &window) { return Find<QCheckBox>(window, "ShowUnchanged"); }
    static QPushButton &next(TCompareResultForm &window) { return Find<QPushButton>(window, "NextChange"); }
    static QPushButton &previous(TCompareResultForm &window) { return Find<QPushButton>(window, "PrevChange"); }

    static QString currentLine(TCompareResultForm &window)
    {
        // The current index may be in another column, as after setCurrentIndex() with column 0
        // below, so the text is taken from the same row's text column.
        const QModelIndex current = LinesView(window).currentIndex();
        return current.sibling(current.row(), DiffLinesModel::TextColumn).data().toString();
    }

    static QString changePosition(TCompareResultForm &window) { return Find<QLabel>(window, "ChangePosition").text(); }

    // Whether the chosen row lies wholly inside the view's visible part.
    static bool currentRowVisible(TCompareResultForm &window)
    {
        QTableView &view = LinesView(window);
        return view.viewport()->rect().contains(view.visualRect(view.currentIndex()));
    }

    static QStringList selectedLines(TCompareResultForm &window)
    {
        // selectedRows() promises no row order. Sorted indexes run from the top down, so a removed
        // line comes before the line that replaced it.
        QModelIndexList chosen = LinesView(window).selectionModel()->selectedRows(DiffLinesModel::TextColumn);
        std::sort(chosen.begin(), chosen.end());
        QStringList lines;
        for (const QModelIndex &index : chosen)
            lines << index.data().toString();
        return lines;
    }
};

TEST_F(CompareResultFormTest, TheStatusLineCountsAddedAndRemovedLines)
{
    // The counts use the minus sign U+2212, not a hyphen. Going from a, b, c to c alone removes
    // two lines and adds none. The last two cases differ only in line ends, or in the time after
    // the volatile prefix that compare() passes, and so count as identical.
    const struct {
        const char *name;
        QByteArray oldText;
        QByteArray newText;
        QString counts;
    } cases[] = {
        {"one line changed", "a\nb\nc\n", "a\nB\nc\n", "+1 \u22121"},
        {"lines added at the end", "a\nb\n", "a\nb\nc\nd\n", "+2 \u22120"},
        {"lines removed at the start", "a\nb\nc\n", "c\n", "+0 \u22122"},
        {"CR LF against LF", "a\r\nb\r\n", "a\nb\n", "Identical (ignoring the volatile lines)"},
        {"a volatile line only", "! Last configuration change at 10:00\na\n", "! Last configuration change at 11:00\na\n",
         "Identical (ignoring the volatile lines)"},
    };
    for (const auto &comparison : cases) {
        SCOPED_TRACE(comparison.name);
        EXPECT_EQ(StatusCounts(compare(comparison.oldText, comparison.newText)), comparison.counts);
    }
}

TEST_F(CompareResultFormTest, IdenticalTextsSaySoAndOfferNothingToMoveTo)
{
    TCompareResultForm &window = compare("a\nb\n", "a\nb\n");

    EXPECT_EQ(Find<QLabel>(window, "IdenticalNotice").text(), "Identical (ignoring the volatile lines)");
    EXPECT_TRUE(Find<QLabel>(window, "IdenticalNotice").isVisible());
    EXPECT_FALSE(LinesView(window).isVisible());
    EXPECT_FALSE(next(window).isEnabled());
    EXPECT_FALSE(previous(window).isEnabled());
    EXPECT_FALSE(showUnchanged(window).isEnabled());
}

TEST_F(CompareResultFormTest, RowsGiveBothLineNumbersAndTheLinesMarkedAsInAUnifiedDiff)
{
    TCompareResultForm &window = compare("a\nb\nc\nd\n", "a\nB\nc\nd\n");

    EXPECT_EQ(ShownRows(window),
              (QStringList{"||@@ -1,4 +1,4 @@", "1|1| a", "2||-b", "|2|+B", "3|3| c", "4|4| d"}));
    EXPECT_EQ(changePosition(window), "1 change");
}

// Sampled beside the text, where only the row's background is painted; a
// chosen change keeps its colours under the tint of the choice.
TEST_F(CompareResultFormTest, RowsArePaintedInTheColoursOfTheirKind)
{
    TCompareResultForm &window = compare("a\nb\nc\nd\n", "a\nB\nc\nd\n");
    QTableView &view = LinesView(window);
    const auto backgroundOf = [&view](int row) {
        // Grabbed anew on each call, so a colour read after a click is the repainted one. The cell
        // may reach past the visible part, so the sample lies three pixels in from whichever right
        // edge comes first.
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.visualRect(view.model()->index(row, DiffLinesModel::TextColumn));
        return shot.pixelColor(std::min(cell.right(), shot.width()) - 3, cell.center().y());
    };

    EXPECT_EQ(backgroundOf(0), HunkHeaderColour());
    EXPECT_EQ(backgroundOf(1), view.palette().color(QPalette::Base));
    EXPECT_EQ(backgroundOf(2), RemovedLineColour());
    EXPECT_EQ(backgroundOf(3), AddedLineColour());

    next(window).click();
    const QColor chosenRemoved = backgroundOf(2);
    const QColor chosenAdded = backgroundOf(3);
    EXPECT_NE(chosenRemoved, RemovedLineColour());
    EXPECT_GT(chosenRemoved.red(), chosenRemoved.green());
    EXPECT_GT(chosenAdded.green(), chosenAdded.red());
}

// 200 lines: line 20 changed, 60 and 61 removed, one added after 150, 199 changed.
class ChangeNavigationTest : public CompareResultFormTest, public ::testing::WithParamInterface<bool> {
protected:
    static QByteArray newText()
    {
        QByteArray text = NumberedLines(200);
        text.replace("line 20\n", "LINE 20\n");
        text.replace("line 60\nline 61\n", "");
        text.replace("line 150\n", "line 150\nadded 150\n");
        text.replace("line 199\n", "LINE 199\n");
        return text;
    }

    const QStringList changeStarts{"-line 20", "-line 60", "+added 150", "-line 199"};
};

TEST_P(ChangeNavigationTest, NextAndPreviousLandOnEachChangeInTurn)
{
    TCompareResultForm &window = compare(NumberedLines(200), newText());
    showUnchanged(window).setChecked(GetParam());
    EXPECT_FALSE(previous(window).isEnabled());
    EXPECT_EQ(changePosition(window), "4 changes");

    for (int change = 0; change < changeStarts.size(); ++change) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(next(window).isEnabled());
        QTest::mouseClick(&next(window), Qt::LeftButton);
        EXPECT_EQ(currentLine(window), changeStarts[change]);
        EXPECT_TRUE(currentRowVisible(window));
        EXPECT_EQ(changePosition(window), QString("Change %1 of 4").arg(change + 1));
    }
    EXPECT_FALSE(next(window).isEnabled());
    EXPECT_EQ(selectedLines(window), (QStringList{"-line 199", "+LINE 199"}));

    // The last change, index 3, is already chosen, so the way back starts at size() - 2 = 2, which
    // is "+added 150".
    for (int change = changeStarts.size() - 2; change >= 0; --change) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(previous(window).isEnabled());
        QTest::mouseClick(&previous(window), Qt::LeftButton);
        EXPECT_EQ(currentLine(window), changeStarts[change]);
        EXPECT_TRUE(currentRowVisible(window));
    }
    EXPECT_FALSE(previous(window).isEnabled());
    EXPECT_EQ(selectedLines(window), (QStringList{"-line 20", "+LINE 20"}));
}

INSTANTIATE_TEST_SUITE_P(ChangedLinesAndAllLines, ChangeNavigationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "AllLines" : "ChangedLinesOnly";
                         });

// TEST_F on the parameterized fixture: this runs once, outside the instantiation above, and so
// must not call GetParam().
TEST_F(ChangeNavigationTest, TheToggleShowsEveryLineAndKeepsTheChosenPlace)
{
    TCompareResultForm &window = compare(NumberedLines(200), newText());
    const QStringList changedOnly = ShownRows(window);
    EXPECT_LT(changedOnly.size(), 50);
    EXPECT_EQ(changedOnly.filter("@@").size(), 4);

    next(window).click();
    next(window).click();
    showUnchanged(window).click();
    const QStringList all = ShownRows(window);
    // Every line of both sides once: 200 old lines (4 of them removed) and 3 new ones.
    EXPECT_EQ(all.size() - all.filter("@@").size(), 203);
    EXPECT_TRUE(all.contains("100|98| line 100"));
    EXPECT_EQ(all.back(), "200|199| line 200");
    EXPECT_EQ(currentLine(window), "-line 60");
    EXPECT_EQ(changePosition(window), "Change 2 of 4");
    EXPECT_TRUE(currentRowVisible(window));

    // A kept line shown only with every line gives its place to the next line shown without them.
    QTableView &view = LinesView(window);
    // ShownRows() lists the model's rows in order, hunk headers included, so a position in `all`
    // is also a model row.
    view.setCurrentIndex(view.model()->index(static_cast<int>(all.indexOf("100|98| line 100")), 0));
    showUnchanged(window).click();
    EXPECT_EQ(ShownRows(window), changedOnly);
    EXPECT_EQ(currentLine(window), " line 148");
    EXPECT_TRUE(currentRowVisible(window));
}

TEST_F(ChangeNavigationTest, CopyPutsTheChosenLinesOnTheClipboardAsInAUnifiedDiff)
{
    TCompareResultForm &window = compare(NumberedLines(200), newText());
    next(window).click();
    LinesView(window).setFocus();
    QTest::keyClick(&LinesView(window), Qt::Key_C, Qt::ControlModifier);

    // Next selected the whole change, so both its rows are copied: the marks stay, the line
    // numbers are left out, and the last line ends in a line break too.
    EXPECT_EQ(QApplication::clipboard()->text(), "-line 20\n+LINE 20\n");
}

} // namespace
