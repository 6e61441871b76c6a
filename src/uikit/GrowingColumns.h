#pragma once

#include <QList>
#include <QObject>

#include <vector>

class QTableView;

// Keeps a grid's columns in the proportions of `widths` across the whole
// visible width, so a grid that grows with its window shows more of each column.
// At a visible width equal to the sum of `widths` the columns are exactly those.
void GrowColumnsWithGrid(QTableView &grid, std::vector<int> widths);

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
