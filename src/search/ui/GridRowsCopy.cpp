/*
 * Puts the selected grid rows on the clipboard as tab-separated lines, by catching the copy key
 * before the grid handles it.
 */
#include "search/ui/GridRowsCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <set>

QString SelectedRowsText(const QTableWidget &grid, int firstColumn, int lastColumn)
{
    // The set drops repeats and sorts: cells selected in rows 4, 2 and 4 give row 2, then row 4.
    std::set<int> rows;
    for (const QModelIndex &cell : grid.selectionModel()->selectedIndexes())
        rows.insert(cell.row());
    QStringList lines;
    for (const int row : rows) {
        QStringList cells;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // A cell that was never filled has no item; an empty string holds its place so later
            // columns stay aligned.
            const QTableWidgetItem *item = grid.item(row, column);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

GridRowsCopy::GridRowsCopy(QTableWidget &grid, int firstColumn, int lastColumn)
    : QObject(&grid), grid_(grid), firstColumn_(firstColumn), lastColumn_(lastColumn)
{
    grid.installEventFilter(this);
}

bool GridRowsCopy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &grid_ || event->type() != QEvent::KeyPress ||
        !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
        return false;
    const QString text = SelectedRowsText(grid_, firstColumn_, lastColumn_);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    // The key is consumed even with nothing selected, so the grid's own copy does not run and the
    // clipboard keeps its content.
    return true;
}
