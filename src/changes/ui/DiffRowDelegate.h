#pragma once

#include <QStyledItemDelegate>

// Paints a chosen row in a deeper shade of its own colour, with a bar at its
// start, rather than in the plain highlight colour, so a chosen change still
// reads as removed or added.
class DiffRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
