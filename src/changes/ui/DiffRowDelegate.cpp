/*
 * Shows selection as a darker row colour by editing the style option before the base class draws,
 * then adds the bar on top.
 */
#include "changes/ui/DiffRowDelegate.h"

#include <QPainter>

void DiffRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // initStyleOption clears the selected state only in the base class's copy, so `option` still
    // has it.
    if ((option.state & QStyle::State_Selected) && index.column() == 0)
        painter->fillRect(QRect(option.rect.topLeft(), QSize(4, option.rect.height())),
                          option.palette.color(QPalette::Active, QPalette::Highlight));
}

void DiffRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected))
        return;
    const QColor row = option->backgroundBrush.style() == Qt::NoBrush ? option->palette.color(QPalette::Base)
                                                                       : option->backgroundBrush.color();
    // Divides the brightness by 1.12: 255 becomes about 228.
    option->backgroundBrush = row.darker(112);
    // Otherwise the style would paint its highlight over the shade.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}
