/*
 * Turns the copy keys of a table into a copy of whole rows. An event filter on the grid catches
 * the key press, gets the rows from SelectedRowsText and puts them on the clipboard. The filter is
 * a child of the grid, so the grid deletes it and no other owner is needed.
 */
#include "uikit/GridRowsCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

class RowsCopier : public QObject {
public:
    RowsCopier(QTableWidget &grid, int firstColumn, int lastColumn)
        : QObject(&grid), grid_(grid), firstColumn_(firstColumn), lastColumn_(lastColumn)
    {
        grid_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view would copy the current cell alone on this key.
        if (watched == &grid_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            const QString rows = SelectedRowsText(grid_, firstColumn_, lastColumn_);
            if (!rows.isEmpty())
                QGuiApplication::clipboard()->setText(rows);
            // Consumed even when no row is selected: the clipboard then keeps its content and the
            // view does not see the key.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget &grid_;
    const int firstColumn_;
    const int lastColumn_;
};

} // namespace

QString SelectedRowsText(const QTableWidget &grid, int firstColumn, int lastColumn)
{
    QList<int> rows;
    for (const QTableWidgetItem *item : grid.selectedItems())
        rows << item->row();
    // std::unique drops only neighbouring duplicates, so the sort must come first: rows 4, 1, 4
    // become 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    QString text;
    for (const int row : rows) {
        QStringList cells;
        const int last = lastColumn < 0 ? grid.columnCount() - 1 : lastColumn;
        for (int column = firstColumn; column <= last; ++column) {
            // A cell without an item still adds an empty text, so the columns after it keep their
            // place.
            const QTableWidgetItem *cell = grid.item(row, column);
            cells << (cell ? cell->text() : QString());
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void CopySelectedRowsOnCopyKeys(QTableWidget &grid, int firstColumn, int lastColumn)
{
    new RowsCopier(grid, firstColumn, lastColumn);
}
