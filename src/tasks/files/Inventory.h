#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

// An inventory of devices: a CSV file (RFC 4180) whose first row names its
// columns. Cells are separated by commas; a cell in double quotes may hold
// commas, line breaks and doubled quotes (""). Rows end at CR LF, LF or CR;
// a byte order mark before the first row is skipped. Blanks around a cell are
// not part of it, unless inside its quotes. The text is UTF-8.

struct InventoryRow {
    // As a spreadsheet counts rows: the header is row 1.
    int number = 0;
    // The line of the file the row starts on: another than its number once a
    // quoted cell has held a line break.
    int line = 0;
    QStringList cells;
};

struct InventoryTable {
    InventoryRow header;
    // Empty lines are left out; their numbers are not reused.
    QList<InventoryRow> rows;
};

// The table, or the first thing in the text that is no CSV, naming its row.
std::variant<InventoryTable, QString> ParseInventory(const QByteArray &text);

// "row 3", or "row 3 (line 5)" when the row does not start on its own line
// number, as a message names the row.
QString RowName(const InventoryRow &row);
