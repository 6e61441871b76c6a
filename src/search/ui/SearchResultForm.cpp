#include "search/ui/SearchResultForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "confdb/RecordEntries.h"
#include "confdb/ui/DialogButtons.h"
#include "confdb/ui/RecordLoad.h"
#include "search/LineSpanOf.h"
#include "search/LoadSearchResult.h"
#include "search/ui/HeadingColumnRowSizer.h"
#include "uikit/GridCells.h"
#include "uikit/GridRowsCopy.h"
#include "uikit/GrowingColumns.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/PaneLineMark.h"

#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { IdColumn, DatabaseColumn, RecordColumn, BriefColumn, LineColumn, GoToColumn, ColumnCount };

constexpr int ColumnWidths[ColumnCount] = {64, 84, 106, 166, 64, 91};
constexpr QSize InitialSize(612, 282);
constexpr int GridHeight = 225;
constexpr int IdRole = Qt::UserRole;

// The record's name, with what tells it apart when the rows hold other records of that name in its database.
QTableWidgetItem *RecordCell(const SRTable &result, bool nameShared)
{
    QTableWidgetItem *cell = ReadOnlyCell(RecordEntryText(result.Record, result.Id, result.Bytes, nameShared));
    cell->setData(IdRole, result.Id);
    return cell;
}

// For each row, whether other rows come from another record of the same name and database.
QList<bool> SharedNames(const QList<SRTable> &results)
{
    QHash<QPair<QString, QByteArray>, QSet<qint64>> ids;
    for (const SRTable &result : results)
        ids[{result.Database, result.Record}].insert(result.Id);
    QList<bool> shared;
    for (const SRTable &result : results)
        shared.append(ids.value({result.Database, result.Record}).size() > 1);
    return shared;
}

} // namespace

TSearchResultForm::TSearchResultForm(const QList<SRTable> &results, RecordWorkspace workspace, QWidget *parent)
    : QDialog(parent),
      workspace_(std::move(workspace)),
      ResultTable(NamedWidget<QTableWidget>("ResultTable", 0, static_cast<int>(ColumnCount))),
      Ok(DialogButton("Ok", QStringLiteral("&Ok")))
{
    setWindowTitle(QStringLiteral("Display Search Results"));
    SetInitialSize(*this, InitialSize);

    ResultTable->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Database"), QStringLiteral("Record"),
                                            QStringLiteral("Brief"), QStringLiteral("Line"), QStringLiteral("Go to...")});
    for (int column = 0; column < ColumnCount; ++column)
        ResultTable->setColumnWidth(column, ColumnWidths[column]);
    ResultTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The "id" column is the heading column: rows are sized there, as the columns are in the heading row.
    ResultTable->verticalHeader()->hide();
    new HeadingColumnRowSizer(*ResultTable);
    ResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per row at the default height: a long line or name is cut short, not wrapped.
    ResultTable->setWordWrap(false);
    ResultTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResultTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Names and lines cut short made different hits look the same: the text columns take what the window gains.
    new GrowingColumns(*ResultTable, {DatabaseColumn, RecordColumn, BriefColumn}, InitialSize.width());
    CopySelectedRowsOnCopyKeys(*ResultTable, IdColumn, LineColumn);
    fillGrid(results);

    // The grid takes the window's growth; the button keeps its strip below it.
    auto *buttonStrip = new QWidget;
    buttonStrip->setFixedHeight(InitialSize.height() - GridHeight);
    auto *stripLayout = new QVBoxLayout(buttonStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addLayout(ButtonRow({Ok}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ResultTable, 1);
    layout->addWidget(buttonStrip);

    // Enter closes the window; it never opens whichever hit happens to have the focus.
    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TSearchResultForm::fillGrid(const QList<SRTable> &results)
{
    ResultTable->setRowCount(static_cast<int>(results.size()));
    const QList<bool> shared = SharedNames(results);
    for (int row = 0; row < ResultTable->rowCount(); ++row) {
        const SRTable &result = results[row];
        // A heading cell never becomes the current cell, by click or by key.
        QTableWidgetItem *id = IdCell(row + 1, palette());
        id->setFlags(Qt::NoItemFlags);
        ResultTable->setItem(row, IdColumn, id);
        ResultTable->setItem(row, DatabaseColumn, ReadOnlyCell(result.Database));
        ResultTable->setItem(row, RecordColumn, RecordCell(result, shared[row]));
        ResultTable->setItem(row, BriefColumn, ReadOnlyCell(QString::fromUtf8(result.Brief)));
        ResultTable->setItem(row, LineColumn, ReadOnlyCell(QString::number(result.Line)));
        // A cell widget moves with its row when the grid scrolls.
        auto *goTo = NamedWidget<QPushButton>("GoTo", QStringLiteral("Go to..."));
        goTo->setAutoDefault(false);
        connect(goTo, &QPushButton::clicked, this, [this, row] { OpenSearchResult(row); });
        ResultTable->setCellWidget(row, GoToColumn, goTo);
    }
    // Keys move from the first hit's first cell; with no current cell they would have nowhere to start.
    if (ResultTable->rowCount() > 0)
        ResultTable->setCurrentCell(0, DatabaseColumn);
}

void TSearchResultForm::OpenSearchResult(int row)
{
    if (!workspace_.mayReplaceText())
        return;
    const QString databaseFile = ResultTable->item(row, DatabaseColumn)->text();
    const QTableWidgetItem *recordCell = ResultTable->item(row, RecordColumn);
    const qint64 id = recordCell->data(IdRole).toLongLong();
    const int lineNumber = ResultTable->item(row, LineColumn)->text().toInt();
    const bool ran = LoadRecordIntoWorkspace(workspace_, *this, recordCell->text(), [&] {
        return LoadSearchResult(workspace_.programFolder, databaseFile, id);
    });
    if (ran)
        markHitLine(lineNumber);
}

void TSearchResultForm::markHitLine(int lineNumber)
{
    ConfigPane &pane = workspace_.MyConf;
    // The record may be gone or changed since the search: then there is no such line to mark.
    const std::optional<LineSpan> span = LineSpanOf(pane.configurationText(), lineNumber);
    if (!span)
        return;
    // The caret at the line's start: a selection over the line would hide its mark.
    pane.selectRange(static_cast<int>(span->start), 0);
    MarkLine(pane, lineNumber - 1, Qt::cyan);
    // A hit is read with its surroundings, not at the pane's bottom edge.
    pane.centerCursor();
}

void TSearchResultForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
