#pragma once

#include <QObject>

class QPoint;
class QTableView;

// Lets the mouse set a grid's row heights by dragging the line below a row in
// the grid's first column, which serves as its heading column; the vertical
// header that Qt would offer for it stays hidden. Owned by the grid.
class HeadingColumnRowSizer : public QObject {
public:
    explicit HeadingColumnRowSizer(QTableView &grid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row whose lower line is at `point` in the heading column, or -1.
    int rowEndingAt(const QPoint &point) const;
    void showSizingCursor(bool shown);

    QTableView &grid_;
    int draggedRow_ = -1;
    int dragStartY_ = 0;
    int dragStartHeight_ = 0;
    bool cursorShown_ = false;
};
