/*
 * Builds table items whose flags leave out editing; an id cell starts as a read-only cell and then
 * takes the palette's button colours.
 */
#include "uikit/GridCells.h"

#include <QPalette>
#include <QTableWidgetItem>

QTableWidgetItem *ReadOnlyCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

QTableWidgetItem *IdCell(int id, const QPalette &palette)
{
    QTableWidgetItem *cell = ReadOnlyCell(QString::number(id));
    cell->setBackground(palette.button());
    cell->setForeground(palette.buttonText());
    return cell;
}
