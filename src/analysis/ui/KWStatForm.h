#pragma once

#include "analysis/AnalysisResult.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// The keyword statistics of an analysis run.
class TKWStatForm : public QDialog {
    Q_OBJECT

public:
    explicit TKWStatForm(QWidget *parent = nullptr);

    // Rebuilds the grid from the result's statistics, then shows the dialog modally.
    int ShowModal(const AnalysisResult &result);
    // One row per statistics entry with a non-zero count, in table order.
    void Rebuild(const AnalysisResult &result);
    // Back to the heading alone, for Close All.
    void EmptyGrid();

    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *KWStatGrid;
    QPushButton *Ok;
};
