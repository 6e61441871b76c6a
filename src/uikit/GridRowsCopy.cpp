#include "uikit/GridRowsCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

class RowsCopier : public QObject {
public:
    explicit RowsCopier(QTableWidget &grid) : QObject(&grid), grid_(grid) { grid_.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view would copy the current cell alone on this key.
        if (watched == &grid_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            const QString rows = SelectedRowsText(grid_);
            if (!rows.isEmpty())
                QGuiApplication::clipboard()->setText(rows);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget &grid_;
};

} // namespace

QString SelectedRowsText(const QTableWidget &grid)
{
    QList<int> rows;
    for (const QTableWidgetItem *item : grid.selectedItems())
        rows << item->row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    QString text;
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < grid.columnCount(); ++column) {
            const QTableWidgetItem *cell = grid.item(row, column);
            cells << (cell ? cell->text() : QString());
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void CopySelectedRowsOnCopyKeys(QTableWidget &grid)
{
    new RowsCopier(grid);
}
