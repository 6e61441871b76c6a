#include "uikit/GrowingColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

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
