#include "uikit/GrowingColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace {

class ColumnScaler : public QObject {
public:
    ColumnScaler(QTableView &grid, std::vector<int> widths)
        : QObject(&grid), grid_(grid), widths_(std::move(widths)),
          total_(std::accumulate(widths_.begin(), widths_.end(), 0))
    {
        // The viewport, not the grid: a scroll bar that comes or goes changes only the viewport.
        grid_.viewport()->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == grid_.viewport() && event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        if (total_ <= 0 || widths_.empty())
            return;
        // Before the first layout the viewport has no real width yet.
        const int visible = grid_.viewport()->width() > 0 && grid_.isVisible() ? grid_.viewport()->width() : total_;
        int given = 0;
        const int last = static_cast<int>(widths_.size()) - 1;
        for (int column = 0; column < last; ++column) {
            const int width = widths_[column] * visible / total_;
            grid_.setColumnWidth(column, width);
            given += width;
        }
        // The rounding goes to the last column so the columns fill the width exactly.
        grid_.setColumnWidth(last, visible - given);
    }

    QTableView &grid_;
    const std::vector<int> widths_;
    const int total_;
};

} // namespace

void GrowColumnsWithGrid(QTableView &grid, std::vector<int> widths)
{
    new ColumnScaler(grid, std::move(widths));
}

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
    fitting_ = true;
    int given = 0;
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
    baseWidths_[index] = std::max(1, baseWidths_[index] + newWidth - oldWidth);
}
