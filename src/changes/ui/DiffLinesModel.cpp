/*
 * Turns a shared, immutable set of diff rows into table cells on demand. A view asks data for one
 * cell and role at a time, and data hands the row to a helper for text, background or foreground;
 * nothing is cached. New rows come in whole through showRows, and rows() lets the window work with
 * the same set the table shows.
 */
#include "changes/ui/DiffLinesModel.h"

#include <QColor>

namespace {

// 0 means no line on that side, and the cell stays blank.
QString LineNumber(int line)
{
    return line > 0 ? QString::number(line) : QString();
}

QChar Marker(DiffRowKind kind)
{
    switch (kind) {
    case DiffRowKind::Removed:
        return QLatin1Char('-');
    case DiffRowKind::Added:
        return QLatin1Char('+');
    case DiffRowKind::HunkHeader:
    case DiffRowKind::Kept:
        break;
    }
    return QLatin1Char(' ');
}

QVariant Display(const DiffRow &row, int column)
{
    switch (column) {
    case DiffLinesModel::OldLineColumn:
        return LineNumber(row.oldLine);
    case DiffLinesModel::NewLineColumn:
        return LineNumber(row.newLine);
    case DiffLinesModel::TextColumn:
        // A header is not a line of either text, so it goes without a marker; a removed line "port
        // 22" reads "-port 22".
        if (row.kind == DiffRowKind::HunkHeader)
            return QString::fromUtf8(row.text);
        return Marker(row.kind) + QString::fromUtf8(row.text);
    default:
        return {};
    }
}

QVariant Background(DiffRowKind kind)
{
    switch (kind) {
    case DiffRowKind::Removed:
        return RemovedLineColour();
    case DiffRowKind::Added:
        return AddedLineColour();
    case DiffRowKind::HunkHeader:
        return HunkHeaderColour();
    case DiffRowKind::Kept:
        break;
    }
    return {};
}

QVariant Foreground(const DiffRow &row, int column)
{
    if (row.kind == DiffRowKind::HunkHeader || column != DiffLinesModel::TextColumn)
        return QColor(0x5f, 0x63, 0x68);
    return {};
}

} // namespace

// The comparison window paints the old side's label with it too, which makes the label the key to
// the colour.
QColor RemovedLineColour()
{
    return QColor(0xff, 0xdc, 0xe0);
}

QColor AddedLineColour()
{
    return QColor(0xd8, 0xf5, 0xd8);
}

QColor HunkHeaderColour()
{
    return QColor(0xe4, 0xe4, 0xe4);
}

DiffLinesModel::DiffLinesModel(QObject *parent) : QAbstractTableModel(parent) {}

void DiffLinesModel::showRows(std::shared_ptr<const DiffRows> rows)
{
    // The reset makes views drop indexes and selection that belong to the old rows; the swap has
    // to lie between the two calls.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int DiffLinesModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent gives 0.
    if (parent.isValid() || !rows_)
        return 0;
    return static_cast<int>(rows_->rows.size());
}

int DiffLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DiffLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !rows_)
        return {};
    const DiffRow &row = rows_->rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Display(row, index.column());
    case Qt::BackgroundRole:
        return Background(row.kind);
    case Qt::ForegroundRole:
        return Foreground(row, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == TextColumn)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DiffLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The second record is the old side, hence its place over the old line numbers.
    switch (section) {
    case OldLineColumn:
        return QStringLiteral("Second");
    case NewLineColumn:
        return QStringLiteral("First");
    case TextColumn:
        return QStringLiteral("Line");
    default:
        return {};
    }
}
