#pragma once

#include <QString>

class QPalette;
class QTableWidgetItem;

// Grid cells the user reads and selects but never edits.
QTableWidgetItem *ReadOnlyCell(const QString &text);
// A row number drawn like the heading row, so the id column reads as a heading column.
QTableWidgetItem *IdCell(int id, const QPalette &palette);
