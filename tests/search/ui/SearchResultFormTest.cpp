/*
 * Opens the results window on the rows of a real search and checks its grid, its keyboard and
 * mouse handling and above all what Go to does. A hit is loaded again by database and id when its
 * button is clicked: the text goes into the pane, the picture beside it, then the line is marked
 * and the window closes. The tests stop this path at different points, by a refusal, a deleted
 * record, a missing file or table or a bad picture, and check how much has changed by then.
 * Showing the results comes first in each test, since the grid helpers need the window.
 */
#include "SearchUiTesting.h"

#include "confdb/NamedSave.h"
#include "confdb/RecordOperations.h"
#include "search/SearchDatabases.h"
#include "search/ui/SearchResultForm.h"
#include "workspace/topology/TopologyPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace {

// "line 1\nline 2\n...": each line names its number.
QByteArray NumberedLines(int count, const QByteArray &prefix = "line ")
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += prefix + QByteArray::number(line) + "\n";
    return text;
}

class SearchResultFormTest : public RecordUiTest {
protected:
    void save(const QByteArray &name, const QByteArray &text, const QByteArray &pictureBytes = {})
    {
        // Without picture bytes the path stays empty, which saves the record without a picture.
        const QString path = pictureBytes.isEmpty() ? QString() : pictureFile("saved.jpg", pictureBytes);
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, path).outcome, SaveOutcome::Saved);
    }

    // The results window of a real search, shown.
    TSearchResultForm &showResults(const QStringList &databases, const QByteArray &keyword)
    {
        // Searches with the case rule on, so keywords in these tests must be spelled as in the
        // records.
        const SearchResult result = SearchDatabases(folder.path(), {databases, keyword, true});
        window = std::make_unique<TSearchResultForm>(result.rows, workspace());
        window->show();
        return *window;
    }

    QTableWidget &grid() { return Find<QTableWidget>(*window, "ResultTable"); }
    // Rows count from 0 here, while the id column shows them from 1: goTo(2) is the button of hit
    // 3.
    QPushButton &goTo(int row) { return *qobject_cast<QPushButton *>(grid().cellWidget(row, 5)); }

    void expectLineMarked(int lineNumber, const QString &lineText)
    {
        const LineMarkSeen mark = LineMarkOf(pane);
        // Text blocks count from 0 and lines from 1; a block of -1 means that no line is marked.
        EXPECT_EQ(mark.block, lineNumber - 1);
        EXPECT_EQ(mark.background, QColor(0, 255, 255));
        // The caret waits at the line's start, with no selection to hide the mark.
        const QTextCursor caret = pane.textCursor();
        EXPECT_FALSE(caret.hasSelection());
        EXPECT_EQ(caret.block().text(), lineText);
        EXPECT_EQ(caret.positionInBlock(), 0);
    }

    // Empty until showResults or the test itself creates the window; grid() and goTo() read it
    // without asking.
    std::unique_ptr<TSearchResultForm> window;
};

TEST_F(SearchResultFormTest, HasItsCaptionSizeAndGrid)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");

    EXPECT_EQ(window->windowTitle(), "Display Search Results");
    EXPECT_EQ(window->size(), QSize(612, 282));
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < grid().columnCount(); ++column) {
        headers << grid().horizontalHeaderItem(column)->text();
        widths << grid().columnWidth(column);
    }
    EXPECT_EQ(headers, (QStringList{"id", "Database", "Record", "Brief", "Line", "Go to..."}));
    EXPECT_EQ(widths, (QList<int>{64, 84, 106, 166, 64, 91}));
    EXPECT_EQ(grid().horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Find<QPushButton>(*window, "Ok").text(), "&Ok");
}

TEST_F(SearchResultFormTest, GrowsFromItsSizeAndTheTextColumnsTakeTheGrowth)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    // Sizes are final only once the window is really on the screen, so the height to compare with
    // is taken after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int gridHeight = grid().height();

    // 356 is also the sum of the three text columns' widths, so sharing it in proportion exactly
    // doubles each of them and leaves no rounding to allow for.
    window->resize(612 + 356, 282 + 200);
    QCoreApplication::processEvents();

    QList<int> widths;
    for (int column = 0; column < grid().columnCount(); ++column)
        widths << grid().columnWidth(column);
    // 356 shared by Database, Record and Brief as 84 : 106 : 166.
    EXPECT_EQ(widths, (QList<int>{64, 84 + 84, 106 + 106, 166 + 166, 64, 91}));
    EXPECT_EQ(grid().height(), gridHeight + 200);
    const QRect ok(Find<QPushButton>(*window, "Ok").mapTo(window.get(), QPoint(0, 0)), QSize(75, 25));
    EXPECT_GE(ok.top(), grid().height());
    EXPECT_LE(ok.bottom(), window->height());
}

TEST_F(SearchResultFormTest, ASizeTheUserGaveAColumnStaysWhenTheWindowGrows)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Stands for the user dragging the Brief column 100 wider than its 166.
    grid().setColumnWidth(3, 266);

    window->resize(612 + 356, 282);
    QCoreApplication::processEvents();

    // The three columns together take up the whole growth, 84 + 106 + 266 + 356 = 812, and start
    // from the user's width. How the growth is shared among them is left open.
    EXPECT_EQ(grid().columnWidth(1) + grid().columnWidth(2) + grid().columnWidth(3), 84 + 106 + 266 + 356);
    EXPECT_GT(grid().columnWidth(3), 266);
}

TEST_F(SearchResultFormTest, CtrlCCopiesTheSelectedRowsTabSeparated)
{
    save("core", "hostname R1\ninterface Gi0/1\ninterface Gi0/2");
    showResults({"ConfDB"}, "interface");
    // A known text, so that a copy that does nothing can not pass by what an earlier one left
    // there.
    QGuiApplication::clipboard()->setText("before");
    grid().setFocus();
    grid().clearSelection();
    // One cell in each of two rows, in different columns: the copy must take whole rows, from the
    // id to the line number, without the button column.
    grid().item(0, 3)->setSelected(true);
    grid().item(1, 1)->setSelected(true);
    QTest::keyClick(&grid(), Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "1\tConfDB.db\tcore\tinterface Gi0/1\t2\n2\tConfDB.db\tcore\tinterface Gi0/2\t3\n");
}

TEST_F(SearchResultFormTest, OneHitGivesTheHeadingAndRowOne)
{
    save("core", "hostname R1\ninterface Gi0/1");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_1", "hostname R1");
    showResults({"R1"}, "hostname");

    EXPECT_EQ(GridRows(grid()), QStringList{"1|R1.db|Backup_1|hostname R1|1|Go to..."});
}

TEST_F(SearchResultFormTest, GoToLoadsTheRecordSelectsTheHitLineMarksItCyanAndCloses)
{
    const QByteArray blue = JpegOf(Qt::blue);
    QByteArray text = NumberedLines(150);
    text.replace("line 120\n", "interface Gi0/120\n");
    save("core", text, blue);
    showResults({"ConfDB"}, "Gi0/120");
    QTest::mouseClick(&goTo(0), Qt::LeftButton);

    EXPECT_EQ(pane.configurationText().toUtf8(), text);
    expectLineMarked(120, "interface Gi0/120");
    EXPECT_TRUE(ShowsColour(picture, Qt::blue));
    // The file a later save would store from must hold the very bytes of the record's picture, not
    // a picture encoded anew.
    EXPECT_EQ(outfileBytes(), blue);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(SearchResultFormTest, GoToRefusedByTheWorkspaceLeavesThePaneAndTheWindowAsTheyWere)
{
    save("core", "interface Gi0/1\n");
    pane.setConfigurationText("edited, not saved");
    RecordWorkspace asking = workspace();
    int asked = 0;
    // Counts the question and refuses. Only this copy of the workspace is changed, so the window
    // has to be given it instead of a fresh one from workspace().
    asking.mayReplaceText = [&asked] { return ++asked, false; };
    window = std::make_unique<TSearchResultForm>(SearchDatabases(folder.path(), {{"ConfDB"}, "Gi0/1", true}).rows, asking);
    window->show();
    QTest::mouseClick(&goTo(0), Qt::LeftButton);

    // Asked exactly once, and before anything is touched: the pane keeps its text and the window
    // stays open.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pane.configurationText(), "edited, not saved");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SearchResultFormTest, AHitInABackupDatabaseIsReadThroughItsOwnTable)
{
    // A record of the same name in the default database. If the hit were read from the wrong file
    // or table, this text would appear in the pane.
    save("Backup_1", "default database\nhostname R9");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_1", "hostname R1\r\ninterface Gi0/1\r\n");
    showResults({"R1"}, "interface");
    QTest::mouseClick(&goTo(0), Qt::LeftButton);

    // The pane turns \r\n into \n, and the hit's line number still fits because both count as one
    // line end.
    EXPECT_EQ(pane.configurationText(), "hostname R1\ninterface Gi0/1\n");
    expectLineMarked(2, "interface Gi0/1");
}

TEST_F(SearchResultFormTest, RecordWithoutPictureClearsThePictureAndTheFileASaveWouldStore)
{
    // A picture is shown and set as the one to be saved, so that the test can see both being
    // cleared. Left behind, it would be stored with a record it does not belong to.
    topologyFile = pictureFile("shown.jpg", JpegOf(Qt::red));
    picture.showPicture(topologyFile);
    save("plain", "hostname R2");
    showResults({"ConfDB"}, "R2");
    goTo(0).click();

    EXPECT_EQ(pane.configurationText(), "hostname R2");
    EXPECT_FALSE(picture.hasPicture());
    EXPECT_EQ(topologyFile, "");
}

TEST_F(SearchResultFormTest, HitsInRecordsOfOneNameAreToldApartAndEachOpensItsOwn)
{
    save("core", "hostname R1\ninterface Gi0/1");
    save("edge", "interface Vlan1");
    save("core", "hostname R1\n!\ninterface Gi0/2");
    showResults({"ConfDB"}, "interface");

    // Only names that occur more than once among the hits get id and size added; edge keeps its
    // plain name. The size is that of the whole record: 11 for the first line, 1 for its end and
    // 15 for the second make 27. The id is 3 because edge was saved in between.
    EXPECT_EQ(GridRows(grid()), (QStringList{"1|ConfDB.db|core (id 1, 27 bytes)|interface Gi0/1|2|Go to...",
                                             "2|ConfDB.db|edge|interface Vlan1|1|Go to...",
                                             "3|ConfDB.db|core (id 3, 29 bytes)|interface Gi0/2|3|Go to..."}));
    goTo(2).click();
    EXPECT_EQ(pane.configurationText(), "hostname R1\n!\ninterface Gi0/2");
    expectLineMarked(3, "interface Gi0/2");
}

TEST_F(SearchResultFormTest, RecordDeletedAfterTheSearchEmptiesThePaneClosesAndMarksNothing)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    pane.setConfigurationText("work in progress");
    ASSERT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "core").status.outcome, DbOutcome::Done);
    goTo(0).click();

    // A record that is gone is not treated as a failure: the pane is emptied, nothing is said and
    // the window closes as after any hit opened.
    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_EQ(LineMarkOf(pane).block, -1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(SearchResultFormTest, RecordReplacedWithFewerLinesIsLoadedWithoutAMark)
{
    save("core", "hostname R1\ninterface Gi0/1\ninterface Gi0/2");
    showResults({"ConfDB"}, "Gi0/2");
    ASSERT_EQ(SaveConfigRecordUnderName(folder.path(), "core", "hostname R1", {}, SameName::Replace).outcome,
              SaveOutcome::Saved);
    goTo(0).click();

    EXPECT_EQ(pane.configurationText(), "hostname R1");
    EXPECT_EQ(LineMarkOf(pane).block, -1);
}

// What went since the search: the database folder, or only the database file.
class DatabaseGoneSinceTheSearch : public SearchResultFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DatabaseGoneSinceTheSearch, IsToldAndTheWindowStaysWithTheEmptiedPaneAndNoNewFile)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    pane.setConfigurationText("work in progress");
    if (std::string(GetParam()) == "Folder")
        QDir(folder.filePath("ConfDB")).removeRecursively();
    else
        ASSERT_TRUE(QFile::remove(folder.dbPath("ConfDB")));
    goTo(0).click();

    // Unlike a deleted record, a missing database is reported and the window stays open. The
    // message is compared letter by letter, so its spelling here must match the program's.
    EXPECT_EQ(capture.messages, QStringList{"Configuration database does not exit or an error occured!"});
    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_TRUE(window->isVisible());
    // Trying to read the missing database must not create an empty one in its place.
    EXPECT_FALSE(folder.exists("ConfDB/ConfDB.db"));
}

INSTANTIATE_TEST_SUITE_P(What, DatabaseGoneSinceTheSearch, ::testing::Values("Folder", "File"));

TEST_F(SearchResultFormTest, TableGoneStaysSilentWithTheWindowOpenAndThePaneEmptied)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    pane.setConfigurationText("work in progress");
    // The file is there but empty, so the record's table is missing. This takes a path of its own:
    // no message, yet the window stays open.
    folder.write("ConfDB/ConfDB.db", {});
    goTo(0).click();

    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SearchResultFormTest, PictureThatCannotBeDecodedThrowsWithTheTextInThePaneAndNoMark)
{
    save("broken", "hostname R3", "not a picture at all");
    showResults({"ConfDB"}, "hostname");

    // Called directly and not by a click, because Qt does not support exceptions passing through
    // its event handling.
    EXPECT_THROW(window->OpenSearchResult(0), PictureError);
    // The text is put into the pane before the picture is decoded, and the line is marked after
    // it, so a bad picture leaves the first done and the last undone.
    EXPECT_EQ(pane.configurationText(), "hostname R3");
    EXPECT_EQ(LineMarkOf(pane).block, -1);
}

// Names that a careless lookup would match by pattern or quote badly.
class AwkwardNamesOpened : public SearchResultFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(AwkwardNamesOpened, OpenTheirOwnRecord)
{
    // Taken as a pattern, "100%" would also match 100, "a_b" would match axb and "%" would match
    // every name. The ones that could be mistaken for them are saved first, so a wrong lookup
    // finds those. The last name is not valid UTF-8.
    const QList<QByteArray> names = {"100", "100%", "%", "axb", "a_b", "it's", "say \"hi\"", "caf\xE9"};
    for (const QByteArray &name : names)
        save(name, "hostname of " + name);
    showResults({"ConfDB"}, "hostname");
    const QByteArray wanted = GetParam();
    // Each record has one matching line and the rows follow the order of saving, so a name's place
    // in the list is also the row of its hit.
    goTo(static_cast<int>(names.indexOf(wanted))).click();

    EXPECT_EQ(pane.configurationText(), QString::fromUtf8("hostname of " + wanted));
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNamesOpened, ::testing::Values("100%", "%", "a_b", "it's", "say \"hi\"", "caf\xE9"));

TEST_F(SearchResultFormTest, AfterScrollingTheButtonInARowsCellOpensThatRow)
{
    save("core", NumberedLines(60, "interface Vlan"));
    showResults({"ConfDB"}, "interface");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    grid().scrollToBottom();
    QCoreApplication::processEvents();
    ASSERT_GT(grid().verticalScrollBar()->value(), 0);

    // A point three pixels inside the lower edge, which falls into the last row to be seen.
    const int lastShownRow = grid().rowAt(grid().viewport()->height() - 3);
    ASSERT_GT(lastShownRow, 40);
    const QRect cell = grid().visualRect(grid().model()->index(lastShownRow, 5));
    // Looks for the widget that lies on the cell's place on the screen, instead of asking the
    // table for it, so a button left behind by the scrolling would be noticed.
    auto *underCursor = qobject_cast<QPushButton *>(grid().viewport()->childAt(cell.center()));
    ASSERT_EQ(underCursor, &goTo(lastShownRow));
    QTest::mouseClick(underCursor, Qt::LeftButton);

    const int lineNumber = lastShownRow + 1;
    expectLineMarked(lineNumber, QStringLiteral("interface Vlan%1").arg(lineNumber));
}

TEST_F(SearchResultFormTest, RowsAreSizedByDraggingTheirLowerLineInTheIdColumn)
{
    save("core", NumberedLines(3, "interface Vlan"));
    showResults({"ConfDB"}, "interface");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *viewport = grid().viewport();
    const int height = grid().rowHeight(0);
    // The last pixel of row 0, halfway across the id column. The point below has the same height
    // but lies in the Brief column, where the line must not be grabbed.
    const QPoint line(grid().columnWidth(0) / 2, grid().rowViewportPosition(0) + height - 1);
    const QPoint inBrief(grid().columnViewportPosition(3) + 5, line.y());

    QTest::mouseMove(viewport, inBrief);
    EXPECT_NE(viewport->cursor().shape(), Qt::SplitVCursor) << "only the id column sizes rows";
    QTest::mouseMove(viewport, line);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitVCursor);
    QTest::mousePress(viewport, Qt::LeftButton, {}, line);
    QTest::mouseMove(viewport, line + QPoint(0, 30));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, line + QPoint(0, 30));

    EXPECT_EQ(grid().rowHeight(0), height + 30);
    EXPECT_EQ(grid().rowHeight(1), height);
    // The row's lower line has moved down by 30, so a point 15 below its old place now lies inside
    // the row, and the cursor must change back.
    QTest::mouseMove(viewport, line + QPoint(0, 15));
    EXPECT_NE(viewport->cursor().shape(), Qt::SplitVCursor) << "the middle of a row is no line";
}

TEST_F(SearchResultFormTest, TheIdColumnNeverHoldsTheCurrentCell)
{
    save("core", NumberedLines(3, "interface Vlan"));
    showResults({"ConfDB"}, "interface");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(grid().currentColumn(), 1) << "the first hit's first cell is current from the start";

    // A click on the id of the second row must not make that cell the current one.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualItemRect(grid().item(1, 0)).center());
    EXPECT_EQ(grid().currentColumn(), 1) << "clicked";
    grid().setFocus();
    // Both keys would normally lead from column 1 to column 0, the first of the grid.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Home}) {
        QTest::keyClick(&grid(), key);
        EXPECT_EQ(grid().currentColumn(), 1) << QTest::toString(key);
    }
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(grid().currentRow(), 1) << "keys still move between the hits";
}

// A way to close the window without opening a hit; the label becomes the name of the test.
struct CloseCase {
    const char *label;
    std::function<void(TSearchResultForm &)> close;
};

void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << c.label;
}

class ClosingWithoutAHit : public SearchResultFormTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWithoutAHit, LeavesThePaneAsItWas)
{
    save("core", "hostname R1");
    showResults({"ConfDB"}, "hostname");
    pane.setConfigurationText("work in progress");
    // A focused button in a dialog normally takes Enter as a click. With the focus on a Go to
    // button, Enter must still only close the window, or the hit would replace the work in the
    // pane.
    goTo(0).setFocus();
    ASSERT_EQ(window->focusWidget(), &goTo(0));
    GetParam().close(*window);

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(pane.configurationText(), "work in progress");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingWithoutAHit,
    ::testing::Values(
        CloseCase{"OkButton", [](TSearchResultForm &w) { QTest::mouseClick(&Find<QPushButton>(w, "Ok"), Qt::LeftButton); }},
        CloseCase{"EnterWhileAGoToHasTheFocus", [](TSearchResultForm &w) { QTest::keyClick(w.focusWidget(), Qt::Key_Return); }}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
