/*
 * Runs real analyses over a small made-up configuration and checks what TKWStatForm shows of their
 * results. RunOnSampleConfiguration turns a list of rules into an AnalysisResult, ShowModal puts
 * that result in the grid, and the tests read the grid back through GridRows or the widget itself.
 * Further tests cover resizing, copying rows to the clipboard, emptying the grid and closing the
 * form.
 */
#include "DialogTesting.h"
#include "UiCapture.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/AnalysisError.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "analysis/ui/KWStatForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <functional>

namespace {

struct Rule {
    QString name;
    bool sum;
    QString expression = {};
};

// A run over a configuration where `interface` stands on 12 lines, `shutdown`
// on 3 and `hostname` on 1.
AnalysisResult RunOnSampleConfiguration(const std::vector<Rule> &rules)
{
    // The expected counts in the tests below rest on these lines: 12 interface lines, of which
    // those with i = 0, 1 and 2 are followed by shutdown, and one hostname line, which also holds
    // the only "core".
    QStringList lines{"hostname core1"};
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("interface Gi0/%1").arg(i) << (i < 3 ? " shutdown" : " description access port");
    TextDocument document(lines.join('\n'));
    TextTree tree;
    KeywordRules table;
    for (const Rule &rule : rules) {
        Keyword keyword;
        keyword.Name = rule.name;
        keyword.Sum = rule.sum;
        keyword.Expression = rule.expression;
        table.AppendKeyword(std::move(keyword));
    }
    return RunAnalysis(table, document, tree, "Default Mode");
}

// Covers both reasons for a missing row: shutdown matches 3 lines but is not summed, and vlan is
// summed but matches nothing.
const std::vector<Rule> ExampleRules{{"interface", true}, {"shutdown", false}, {"hostname", true}, {"vlan", true}};
const std::vector<QStringList> ExampleRows{{"1", "interface", "12"}, {"2", "hostname", "1"}};

class KWStatFormTest : public ::testing::Test {
protected:
    ModalAnswers modal;
    TKWStatForm form;
    // Bound to a child of form, so it must be declared after form.
    QTableWidget &grid = Find<QTableWidget>(form, "KWStatGrid");
};

TEST_F(KWStatFormTest, GridHasTheHeadingsAndWidthsAndCannotBeEdited)
{
    EXPECT_EQ(form.windowTitle(), "Keyword Statistics");
    EXPECT_EQ(form.size(), QSize(265, 199));
    EXPECT_EQ(form.minimumSize(), QSize(265, 199));
    ASSERT_EQ(grid.columnCount(), 3);
    // The widths add up to 263, the base for the proportions in the resizing test.
    const int widths[] = {64, 103, 96};
    const char *headings[] = {"id", "Keyword Name", "Sum"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(grid.horizontalHeaderItem(column)->text(), headings[column]);
        EXPECT_EQ(grid.columnWidth(column), widths[column]);
    }
    EXPECT_EQ(Find<QPushButton>(form, "Ok").text(), "&Ok");

    form.ShowModal(RunOnSampleConfiguration(ExampleRules));
    // Stops the test here if rows are missing, because item(0, column) would then be null and the
    // loop below dereferences it.
    ASSERT_EQ(grid.rowCount(), 2);
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(grid.item(0, column)->flags() & Qt::ItemIsEditable) << "column " << column;
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// What the window holds as its last result is what the form is shown.
struct StatScenario {
    const char *name;
    // Plays the runs and showings that come before the final one. It changes `last` in place, as
    // the owner of the result would, and gets the form for cases that need an earlier showing.
    std::function<void(TKWStatForm &, AnalysisResult &last)> history;
    std::vector<QStringList> rows;

    friend std::ostream &operator<<(std::ostream &out, const StatScenario &row) { return out << row.name; }
};

class KWStatFormRowsTest : public KWStatFormTest, public ::testing::WithParamInterface<StatScenario> {};

TEST_P(KWStatFormRowsTest, EachShowingListsTheNonZeroCountsOfTheLastCompletedRun)
{
    AnalysisResult last;
    GetParam().history(form, last);

    form.ShowModal(last);

    EXPECT_EQ(modal.shown.last(), "TKWStatForm");
    EXPECT_EQ(GridRows(grid), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Histories, KWStatFormRowsTest,
    ::testing::Values(
        StatScenario{"BeforeAnyRun", [](TKWStatForm &, AnalysisResult &) {}, {}},
        StatScenario{"OnlySumKeywordsThatMatched",
                     [](TKWStatForm &, AnalysisResult &last) { last = RunOnSampleConfiguration(ExampleRules); },
                     ExampleRows},
        StatScenario{"NumberedWithoutGapsInTableOrder",
                     [](TKWStatForm &, AnalysisResult &last) {
                         // vlan finds nothing and x is not summed, so hostname, second in the
                         // table, gets id 1 and core, fourth, gets id 2. The ids count the rows
                         // shown, not the places in the table.
                         last = RunOnSampleConfiguration(
                             {{"vlan", true}, {"hostname", true}, {"x", false}, {"core", true}});
                     },
                     {{"1", "hostname", "1"}, {"2", "core", "1"}}},
        StatScenario{"ALaterRunReplacesTheRowsShownBefore",
                     [](TKWStatForm &form, AnalysisResult &last) {
                         last = RunOnSampleConfiguration(ExampleRules);
                         form.ShowModal(last);
                         // The earlier showing left two rows in the grid. This result has one, so
                         // a row left over from before would fail the comparison.
                         last = RunOnSampleConfiguration({{"hostname", true}});
                     },
                     {{"1", "hostname", "1"}}},
        StatScenario{"AFailedRunLeavesThePreviousRows",
                     [](TKWStatForm &, AnalysisResult &last) {
                         last = RunOnSampleConfiguration(ExampleRules);
                         // The exception leaves RunOnSampleConfiguration before the assignment
                         // takes place, so `last` still holds the result of the run above. The
                         // valid hostname rule ahead of the bad one must not show up either.
                         EXPECT_THROW(last = RunOnSampleConfiguration({{"hostname", true}, {"bad", true, "("}}),
                                      AnalysisError);
                     },
                     ExampleRows},
        StatScenario{"CloseAllEmptiesUntilTheNextRun",
                     [](TKWStatForm &form, AnalysisResult &last) {
                         last = RunOnSampleConfiguration(ExampleRules);
                         form.ShowModal(last);
                         // Both the held result and the grid are cleared, and the showing that
                         // follows in the test body must not bring the old rows back.
                         last = {};
                         form.EmptyGrid();
                     },
                     {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KWStatFormTest, EmptyGridLeavesTheHeadingAloneAtOnce)
{
    form.ShowModal(RunOnSampleConfiguration(ExampleRules));
    ASSERT_EQ(grid.rowCount(), 2);

    form.EmptyGrid();

    // Checked without another ShowModal, so EmptyGrid itself has to remove the rows. The heading
    // must survive, which rules out QTableWidget::clear, as that removes the header items too.
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Keyword Name");
}

TEST_F(KWStatFormTest, TheWindowGrowsAndTheColumnsGrowWithIt)
{
    form.show();
    // The column widths depend on the laid-out viewport, so they are read only once the window is
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.viewport()->width());

    form.resize(530, 600);
    QCoreApplication::processEvents();

    EXPECT_EQ(form.size(), QSize(530, 600));
    const int shown = grid.viewport()->width();
    EXPECT_GT(shown, 500);
    // Each expected width is the initial one scaled by shown / 263. With a viewport of 526, for
    // example, that gives 128, 206 and 192, which add up to 526 again.
    const int initial[] = {64, 103, 96};
    int sum = 0;
    for (int column = 0; column < 3; ++column) {
        // In the initial proportions, give or take the rounding the last column takes up.
        EXPECT_NEAR(grid.columnWidth(column), initial[column] * shown / 263, 2) << "column " << column;
        sum += grid.columnWidth(column);
    }
    EXPECT_EQ(sum, shown) << "the columns fill the grid";
}

struct CopyCase {
    const char *name;
    QList<int> clickedRows;  // the first clicked, the others with Ctrl
    int clickedColumn;
    QString copied;

    friend std::ostream &operator<<(std::ostream &out, const CopyCase &row) { return out << row.name; }
};

class KWStatFormCopyTest : public KWStatFormTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(KWStatFormCopyTest, CopyKeysPutTheSelectedRowsOnTheClipboard)
{
    form.ShowModal(RunOnSampleConfiguration({{"interface", true}, {"shutdown", true}, {"hostname", true}}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A marker that shows whether the copy keys wrote anything: with no row selected, the
    // clipboard must keep it.
    QGuiApplication::clipboard()->setText("before");
    // For {2, 0} this clicks row 2 plainly and then adds row 0 with Ctrl. The copied text still
    // has row 0 first, since grid order counts and not click order.
    for (int i = 0; i < GetParam().clickedRows.size(); ++i) {
        const QModelIndex cell = grid.model()->index(GetParam().clickedRows[i], GetParam().clickedColumn);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          grid.visualRect(cell).center());
    }

    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), GetParam().copied);
}

// One click in column 1 or 2 is enough to copy the whole row, id included. Cells are separated by
// tabs and each row ends with a line feed.
INSTANTIATE_TEST_SUITE_P(Selections, KWStatFormCopyTest,
                         ::testing::Values(CopyCase{"OneRowByItsName", {1}, 1, "2\tshutdown\t3\n"},
                                           CopyCase{"TwoRowsInGridOrder", {2, 0}, 2,
                                                    "1\tinterface\t12\n3\thostname\t1\n"},
                                           CopyCase{"NothingSelected", {}, 0, "before"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KWStatFormTest, OkClosesTheDialog)
{
    form.show();
    QTest::mouseClick(&Find<QPushButton>(form, "Ok"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
