#pragma once

#include <QObject>
#include <QString>

class QTableWidget;

// The text of the grid's selected rows, a row a line in grid order: the cells
// from `firstColumn` to `lastColumn`, separated by tabs, as spreadsheets paste them.
QString SelectedRowsText(const QTableWidget &grid, int firstColumn, int lastColumn);

// Makes the copy keys (Ctrl+C) in the grid copy its selected rows, where the
// grid itself would copy only the current cell. Owned by the grid.
class GridRowsCopy : public QObject {
public:
    GridRowsCopy(QTableWidget &grid, int firstColumn, int lastColumn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget &grid_;
    const int firstColumn_;
    const int lastColumn_;
};
