#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// The keyword statistics of the last completed analysis run.
class TKWStatForm : public QDialog {
    Q_OBJECT

public:
    explicit TKWStatForm(QWidget *parent = nullptr);

    // Rebuilds the grid from the statistics table, then shows the dialog modally.
    int ShowModal();
    // One row per statistics entry with a non-zero count, in table order.
    void Rebuild();
    // Back to the heading alone, for Close All.
    void EmptyGrid();

    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *KWStatGrid;
    QPushButton *Ok;
};
