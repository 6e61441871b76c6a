#pragma once

#include <QString>

class QTableWidget;

// The rows that hold a selected cell, top to bottom, each as its cells' texts
// joined by tabs and ended by a line break: what spreadsheets paste as rows.
QString SelectedRowsText(const QTableWidget &grid);

// Makes Ctrl+C (the platform's copy keys) in the grid put SelectedRowsText on the
// clipboard instead of the current cell alone.
void CopySelectedRowsOnCopyKeys(QTableWidget &grid);
