#pragma once

#include "confdb/ui/RecordWorkspace.h"
#include "search/SRTable.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

// The rows of one search, each with a "Go to..." button that opens its hit in
// the workspace; Ctrl+C copies the selected rows. Made anew for each search and
// shown once; it opens at its given size and may grow, its text columns with it.
class TSearchResultForm : public QDialog {
    Q_OBJECT

public:
    TSearchResultForm(const QList<SRTable> &results, RecordWorkspace workspace, QWidget *parent = nullptr);

    // Loads the record of a row (0 holds result 1) into the workspace as the
    // load-record dialog does, closing this window when the lookup ran, then
    // selects the hit line and marks it cyan. The row's own cells say which
    // database, record (by id) and line.
    void OpenSearchResult(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillGrid(const QList<SRTable> &results);
    void markHitLine(int lineNumber);

    const RecordWorkspace workspace_;
    QTableWidget *ResultTable;
    QPushButton *Ok;
};
