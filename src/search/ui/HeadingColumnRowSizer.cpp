/*
 * Lets the user change row heights by dragging the lower edge of a row within column 0. It filters
 * the viewport's mouse events: a press near an edge starts a drag, moves set the height, and the
 * release of the left button ends it. draggedRow_ ties these together and is negative while no
 * drag runs.
 */
#include "search/ui/HeadingColumnRowSizer.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cstdlib>

HeadingColumnRowSizer::HeadingColumnRowSizer(QTableView &grid) : QObject(&grid), grid_(grid)
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering.
    grid.viewport()->setMouseTracking(true);
    grid.viewport()->installEventFilter(this);
}

bool HeadingColumnRowSizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != grid_.viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click, and it must be able to start a
    // drag too.
    case QEvent::MouseButtonDblClick: {
        const auto &press = static_cast<const QMouseEvent &>(*event);
        const int row = press.button() == Qt::LeftButton ? rowEndingAt(press.position().toPoint()) : -1;
        if (row < 0)
            return false;
        draggedRow_ = row;
        dragStartY_ = press.position().toPoint().y();
        dragStartHeight_ = grid_.rowHeight(row);
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint at = static_cast<const QMouseEvent &>(*event).position().toPoint();
        if (draggedRow_ < 0) {
            showSizingCursor(rowEndingAt(at) >= 0);
            return false;
        }
        const int minimum = grid_.verticalHeader()->minimumSectionSize();
        // Measured from the start of the drag, not the last move: height 30 grabbed at y 100 and
        // moved to 115 gives 45.
        grid_.setRowHeight(draggedRow_, std::max(minimum, dragStartHeight_ + at.y() - dragStartY_));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (draggedRow_ < 0 || static_cast<const QMouseEvent &>(*event).button() != Qt::LeftButton)
            return false;
        draggedRow_ = -1;
        return true;
    case QEvent::Leave:
        // During a drag the pointer may leave the viewport, and the sizing cursor stays.
        if (draggedRow_ < 0)
            showSizingCursor(false);
        return false;
    default:
        return false;
    }
}

int HeadingColumnRowSizer::rowEndingAt(const QPoint &point) const
{
    if (grid_.columnAt(point.x()) != 0)
        return -1;
    // As near to the line as a header's own grip reaches, on either side of it.
    const int grip = std::max(2, grid_.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &grid_));
    // Just below a line the pointer is already on the next row, so the point one grip higher is
    // tried first. With grip 4 and a line at 50, y 52 probes 48, finds the upper row and accepts
    // it at distance 2.
    for (const int y : {point.y() - grip, point.y(), point.y() + grip}) {
        const int row = grid_.rowAt(y);
        if (row < 0)
            continue;
        const int lineBelow = grid_.rowViewportPosition(row) + grid_.rowHeight(row);
        if (std::abs(point.y() - lineBelow) <= grip)
            return row;
    }
    return -1;
}

void HeadingColumnRowSizer::showSizingCursor(bool shown)
{
    if (shown == cursorShown_)
        return;
    cursorShown_ = shown;
    if (shown)
        grid_.viewport()->setCursor(Qt::SplitVCursor);
    else
        grid_.viewport()->unsetCursor();
}
