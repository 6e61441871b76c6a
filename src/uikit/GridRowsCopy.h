#pragma once

#include <QString>

class QTableWidget;

// The rows that hold a selected cell, top to bottom, each as the texts of its
// cells from firstColumn to lastColumn (-1: the last) joined by tabs and ended
// by a line break: what spreadsheets paste as rows.
QString SelectedRowsText(const QTableWidget &grid, int firstColumn = 0, int lastColumn = -1);

// Makes Ctrl+C (the platform's copy keys) in the grid put SelectedRowsText on the
// clipboard instead of the current cell alone.
void CopySelectedRowsOnCopyKeys(QTableWidget &grid, int firstColumn = 0, int lastColumn = -1);
