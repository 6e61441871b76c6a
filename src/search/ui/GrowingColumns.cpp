/*
 * Refits the growing columns at each resize of the grid, starting from stored base widths rather
 * than current ones, so rounding does not build up. Width changes from outside fit are folded back
 * into those bases.
 */
#include "search/ui/GrowingColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <numeric>

GrowingColumns::GrowingColumns(QTableView &grid, const QList<int> &growing, int firstWidth)
    : QObject(&grid), grid_(grid), growing_(growing), firstWidth_(firstWidth)
{
    for (const int column : growing_)
        baseWidths_.append(grid.columnWidth(column));
    grid.installEventFilter(this);
    connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this, &GrowingColumns::keepUserWidth);
}

bool GrowingColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &grid_ && event->type() == QEvent::Resize)
        fit();
    return false;
}

void GrowingColumns::fit()
{
    const int extra = std::max(0, grid_.width() - firstWidth_);
    const int baseTotal = std::accumulate(baseWidths_.begin(), baseWidths_.end(), 0);
    if (baseTotal <= 0)
        return;
    // Setting a width emits sectionResized; the flag keeps keepUserWidth from taking these changes
    // for the user's.
    fitting_ = true;
    int given = 0;
    // With bases 100 and 200 and 100 to share, the first gets 33 and the last 67.
    for (qsizetype i = 0; i < growing_.size(); ++i) {
        // The last column takes what rounding left, so the shares add up to the growth.
        const int share = i + 1 == growing_.size() ? extra - given : extra * baseWidths_[i] / baseTotal;
        given += share;
        grid_.setColumnWidth(growing_[i], baseWidths_[i] + share);
    }
    fitting_ = false;
}

void GrowingColumns::keepUserWidth(int column, int oldWidth, int newWidth)
{
    const qsizetype index = growing_.indexOf(column);
    if (fitting_ || index < 0)
        return;
    // Only the difference is added, as the shown width includes a share: base 100 shown at 133 and
    // dragged to 153 becomes 120. The floor of 1 keeps the total above zero.
    baseWidths_[index] = std::max(1, baseWidths_[index] + newWidth - oldWidth);
}
