#pragma once

#include "changes/ui/DiffRows.h"

#include <QAbstractTableModel>

#include <memory>

// The rows of one view of a comparison for a table: the line numbers of both
// sides, then the line marked as a unified diff marks it, coloured by kind.
// Texts are made only for the rows a view asks for, so a view of 200,000 rows
// costs no more than the screenful it paints.
class DiffLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { OldLineColumn, NewLineColumn, TextColumn, ColumnCount };

    explicit DiffLinesModel(QObject *parent = nullptr);

    // Shows `rows`; null shows none.
    void showRows(std::shared_ptr<const DiffRows> rows);
    const DiffRows *rows() const { return rows_.get(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const DiffRows> rows_;
};

// The backgrounds of the row kinds.
QColor RemovedLineColour();
QColor AddedLineColour();
QColor HunkHeaderColour();
