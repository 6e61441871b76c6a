#pragma once

#include "RecordUiTesting.h"

#include <QPushButton>
#include <QTableWidget>

// The cells of the results grid's rows, "id|Database|Record|Brief|Line", with
// "|Go to..." added when the row carries its button.
inline QStringList GridRows(const QTableWidget &grid)
{
    QStringList rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
        if (auto *button = qobject_cast<QPushButton *>(grid.cellWidget(row, 5)))
            cells << button->text();
        rows << cells.join('|');
    }
    return rows;
}
