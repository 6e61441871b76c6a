/*
 * Shows the statistics of an analysis run in a read-only grid. ShowModal rebuilds the rows from
 * the given result before each showing, so none of an earlier run's rows remain. Closing the
 * dialog leaves the grid filled until Rebuild or EmptyGrid changes it.
 */
#include "analysis/ui/KWStatForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/GridCells.h"
#include "uikit/GridRowsCopy.h"
#include "uikit/GrowingColumns.h"
#include "uikit/Modal.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// ColumnCount comes last and so equals the number of columns before it; ColumnWidths holds one
// width for each of them in the same order.
enum Column { IdColumn, NameColumn, SumColumn, ColumnCount };

const std::vector<int> ColumnWidths = {64, 103, 96};

} // namespace

TKWStatForm::TKWStatForm(QWidget *parent)
    : QDialog(parent), KWStatGrid(new QTableWidget(0, ColumnCount, this)), Ok(new QPushButton(QStringLiteral("&Ok"), this))
{
    setWindowTitle(QStringLiteral("Keyword Statistics"));
    // A long list is read more easily in a larger window.
    resize(265, 199);
    setMinimumSize(265, 199);

    KWStatGrid->setObjectName(QStringLiteral("KWStatGrid"));
    KWStatGrid->setHorizontalHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("Keyword Name"), QStringLiteral("Sum")});
    // Fixed sections cannot be dragged by the user, but code can still resize them.
    KWStatGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GrowColumnsWithGrid(*KWStatGrid, ColumnWidths);
    KWStatGrid->verticalHeader()->hide();
    KWStatGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KWStatGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CopySelectedRowsOnCopyKeys(*KWStatGrid);
    KWStatGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KWStatGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Ok->setObjectName(QStringLiteral("Ok"));
    connect(Ok, &QPushButton::clicked, this, &TKWStatForm::OkClick);

    auto *layout = new QVBoxLayout(this);
    // Without side margins the grid reaches the dialog's edges; the 8 pixels keep the button off
    // the bottom.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(KWStatGrid);
    layout->addWidget(Ok, 0, Qt::AlignHCenter);
}

int TKWStatForm::ShowModal(const AnalysisResult &result)
{
    Rebuild(result);
    return ExecModal(*this);
}

void TKWStatForm::Rebuild(const AnalysisResult &result)
{
    const std::vector<StatRow> rows = result.StatisticsRows();
    KWStatGrid->clearContents();
    // The row count has to be set before the loop, because setItem adds no rows.
    KWStatGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // The grid owns the items from here on and deletes them at the next clearContents or when
        // their rows go.
        KWStatGrid->setItem(r, IdColumn, IdCell(rows[r].Id, palette()));
        KWStatGrid->setItem(r, NameColumn, ReadOnlyCell(rows[r].Name));
        KWStatGrid->setItem(r, SumColumn, ReadOnlyCell(QString::number(rows[r].Count)));
    }
}

void TKWStatForm::EmptyGrid()
{
    KWStatGrid->setRowCount(0);
}

void TKWStatForm::OkClick()
{
    accept();
}

void TKWStatForm::showEvent(QShowEvent *event)
{
    // Centring from the show event repeats it at later showings too, not just at the first.
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
