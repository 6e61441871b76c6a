#pragma once

#include <QList>
#include <QObject>

class QTableView;

// Widens the growing columns of a grid by what the grid has grown beyond its
// first width, shared in proportion to their widths; the other columns keep
// theirs. A growing column the user sizes keeps the change. Owned by the grid.
class GrowingColumns : public QObject {
public:
    GrowingColumns(QTableView &grid, const QList<int> &growing, int firstWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    void keepUserWidth(int column, int oldWidth, int newWidth);

    QTableView &grid_;
    const QList<int> growing_;
    QList<int> baseWidths_;  // of the growing columns, at the first width
    const int firstWidth_;
    bool fitting_ = false;
};
