#pragma once

#include "changes/VolatileLines.h"
#include "changes/ui/RecordComparison.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

class DiffLinesModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

// The difference between two records: the changed lines with a few kept ones
// around them, or every line, with the line numbers of both sides. Made anew
// for each comparison, shown beside the main window, gone when closed.
class TCompareResultForm : public QDialog {
    Q_OBJECT

public:
    // Names the sides ("database / record"): removed lines are the old side's, added ones the new side's.
    TCompareResultForm(const QString &oldSide, const QString &newSide, QWidget *parent = nullptr);

    // Compares on threads of their own, so the window stays live however long
    // the texts: the changes reach the window first, every line after them,
    // each on the GUI thread. Called once.
    void Compare(const QByteArray &oldText, const QByteArray &newText, const VolatileLines &volatileLines);
    bool hasResult() const { return changedLines_ != nullptr; }
    // "Show unchanged lines" can be ticked.
    bool hasAllLines() const { return allLines_ != nullptr; }

    // Chooses the first line of the next or the previous change, its whole change
    // selected, and scrolls to it.
    void NextChangeClick();
    void PrevChangeClick();
    // Every line, or the changes only; the chosen change (or line) stays chosen.
    void ShowUnchangedClick(bool shown);
    // The chosen rows as unified diff lines, to the clipboard.
    void CopyLines();

signals:
    // The changes are in the window, or its failure was told.
    void compared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showChanges(ChangedLines changes);
    void keepAllLines(DiffRows rows);
    void showFailure(const QString &message);
    // The rows of the view the toggle asks for.
    std::shared_ptr<const DiffRows> wantedRows() const;
    int currentRow() const;
    // The change the chosen row belongs to, -1 when it is in none.
    int currentChange() const;
    void goToChange(int change);
    void goToRow(int row);
    void updateNavigation();
    void fitColumns();

    std::shared_ptr<const DiffRows> changedLines_;
    std::shared_ptr<const DiffRows> allLines_;
    DiffLinesModel *model_;
    QLabel *OldRecord;
    QLabel *NewRecord;
    QPushButton *PrevChange;
    QPushButton *NextChange;
    QCheckBox *ShowUnchanged;
    QTableView *DiffLines;
    QLabel *IdenticalNotice;
    QStatusBar *StatusBar;
    QLabel *DiffCounts;
    QLabel *ChangePosition;
};
