/*
 * Runs a comparison in two passes off the GUI thread, the changed lines first and every line
 * after, and lets the user step through the result. Each pass leaves an immutable row set behind a
 * shared pointer, and the toggle only switches which one the model holds. Navigation keeps no
 * position of its own: it searches the change starts in the model's rows for the table's current
 * row. New rows therefore go to the model first, and column widths, buttons and position text are
 * worked out from it afterwards.
 */
#include "changes/ui/CompareResultForm.h"

#include "changes/ui/CompareMessages.h"
#include "changes/ui/DiffLinesModel.h"
#include "changes/ui/DiffRowDelegate.h"
#include "common/OffGuiThread.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Rows of context shown above a change reached by the change buttons: a hunk's header and its kept lines.
constexpr int RowsAboveChange = 4;

bool IsChange(DiffRowKind kind)
{
    return kind == DiffRowKind::Removed || kind == DiffRowKind::Added;
}

// Plain text keeps markup in a record name from being interpreted.
QLabel *SideLabel(const char *objectName, const QString &text, const QColor &background)
{
    auto *label = NamedWidget<QLabel>(objectName, text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; padding: 3px 6px; }").arg(background.name()));
    return label;
}

// The first shown row at or after `anchor`'s place in the texts; -1 when there is none.
int RowAtOrAfter(const DiffRows &rows, const DiffRow &anchor)
{
    for (std::size_t index = 0; index < rows.rows.size(); ++index) {
        const DiffRow &row = rows.rows[index];
        if (row.kind == DiffRowKind::HunkHeader)
            continue;
        if ((anchor.oldLine > 0 && row.oldLine >= anchor.oldLine) || (anchor.newLine > 0 && row.newLine >= anchor.newLine))
            return static_cast<int>(index);
    }
    return -1;
}

QString ChangeCountText(std::size_t changes)
{
    return changes == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(changes);
}

} // namespace

TCompareResultForm::TCompareResultForm(const QString &oldSide, const QString &newSide, QWidget *parent)
    : QDialog(parent),
      model_(new DiffLinesModel(this)),
      OldRecord(SideLabel("OldRecord", QStringLiteral("\u2212  Second: ") + oldSide, RemovedLineColour())),
      NewRecord(SideLabel("NewRecord", QStringLiteral("+  First: ") + newSide, AddedLineColour())),
      PrevChange(NamedWidget<QPushButton>("PrevChange", QStringLiteral("&Previous change"))),
      NextChange(NamedWidget<QPushButton>("NextChange", QStringLiteral("&Next change"))),
      ShowUnchanged(NamedWidget<QCheckBox>("ShowUnchanged", QStringLiteral("Show unchanged lines"))),
      DiffLines(NamedWidget<QTableView>("DiffLines")),
      IdenticalNotice(NamedWidget<QLabel>("IdenticalNotice", IdenticalText())),
      StatusBar(NamedWidget<QStatusBar>("StatusBar")),
      DiffCounts(NamedWidget<QLabel>("DiffCounts", QStringLiteral("Comparing\u2026"))),
      ChangePosition(NamedWidget<QLabel>("ChangePosition"))
{
    setWindowTitle(QStringLiteral("Compare Records"));
    // Closing deletes the window, so a pointer kept by a caller must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own beside the main window, which stays usable meanwhile.
    setWindowFlags(Qt::Window);
    setModal(false);
    resize(1000, 640);

    DiffLines->setModel(model_);
    DiffLines->setItemDelegate(new DiffRowDelegate(DiffLines));
    DiffLines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    DiffLines->setShowGrid(false);
    DiffLines->setWordWrap(false);
    DiffLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DiffLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    DiffLines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DiffLines->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height, so the view never measures 200,000 of them.
    QHeaderView *rowHeader = DiffLines->verticalHeader();
    rowHeader->hide();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setMinimumSectionSize(1);
    // Measured from the fixed font, so setFont has to come first.
    rowHeader->setDefaultSectionSize(DiffLines->fontMetrics().height() + 4);
    DiffLines->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text column's width depends on the viewport, so eventFilter watches for its resizes.
    DiffLines->viewport()->installEventFilter(this);

    auto *copy = new QAction(DiffLines);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    DiffLines->addAction(copy);
    connect(copy, &QAction::triggered, this, &TCompareResultForm::CopyLines);

    IdenticalNotice->setAlignment(Qt::AlignCenter);
    IdenticalNotice->hide();

    // Enter goes on to the next change.
    NextChange->setDefault(true);
    // An auto-default button would take Enter over from NextChange once it had the focus.
    PrevChange->setAutoDefault(false);
    PrevChange->setEnabled(false);
    NextChange->setEnabled(false);
    ShowUnchanged->setEnabled(false);

    StatusBar->addWidget(DiffCounts, 1);
    StatusBar->addPermanentWidget(ChangePosition);

    auto *controls = new QHBoxLayout;
    controls->addWidget(PrevChange);
    controls->addWidget(NextChange);
    controls->addSpacing(16);
    controls->addWidget(ShowUnchanged);
    controls->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(6);
    layout->addWidget(OldRecord);
    layout->addWidget(NewRecord);
    layout->addLayout(controls);
    layout->addWidget(DiffLines, 1);
    layout->addWidget(IdenticalNotice, 1);
    layout->addWidget(StatusBar);

    connect(PrevChange, &QPushButton::clicked, this, &TCompareResultForm::PrevChangeClick);
    connect(NextChange, &QPushButton::clicked, this, &TCompareResultForm::NextChangeClick);
    connect(ShowUnchanged, &QCheckBox::toggled, this, &TCompareResultForm::ShowUnchangedClick);
    // setModel gives the table a new selection model, so this connection has to follow it. Clicks,
    // keys and goToChange alike then refresh the buttons.
    connect(DiffLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TCompareResultForm::updateNavigation);
}

// Chains the passes: the second starts only after the first has reported a difference, so
// identical texts cost one pass and leave the toggle disabled. The lambdas hold the texts by
// value, so they outlive the caller's; for QByteArray that shares the data rather than copying it.
void TCompareResultForm::Compare(const QByteArray &oldText, const QByteArray &newText,
                                 const VolatileLines &volatileLines)
{
    RunOffGuiThread(
        this, [oldText, newText, volatileLines] { return CompareChangedLines(oldText, newText, volatileLines); },
        [this, oldText, newText, volatileLines](ChangedLines changes) {
            // Read before the move below hands the rows away.
            const bool identical = changes.identical();
            showChanges(std::move(changes));
            if (identical)
                return;
            RunOffGuiThread(
                this, [oldText, newText, volatileLines] { return CompareAllLines(oldText, newText, volatileLines); },
                [this](DiffRows rows) { keepAllLines(std::move(rows)); },
                // The changes stay shown; only the view of every line is missing.
                [](const QString &message) { ShowErrorMessage(message); });
        },
        [this](const QString &message) { showFailure(message); });
}

// Identical texts never reach the model, so its rows stay null and the navigation methods return
// at once.
void TCompareResultForm::showChanges(ChangedLines changes)
{
    changedLines_ = std::make_shared<const DiffRows>(std::move(changes.rows));
    if (changes.identical()) {
        DiffCounts->setText(IdenticalText());
        DiffLines->hide();
        IdenticalNotice->show();
    } else {
        DiffCounts->setText(DiffCountsText(changes.added, changes.removed));
        model_->showRows(changedLines_);
        fitColumns();
        updateNavigation();
    }
    emit compared();
}

void TCompareResultForm::keepAllLines(DiffRows rows)
{
    allLines_ = std::make_shared<const DiffRows>(std::move(rows));
    ShowUnchanged->setEnabled(true);
}

// changedLines_ stays null, so hasResult tells a failure from a finished comparison. Listeners
// hear of the end before the message is raised.
void TCompareResultForm::showFailure(const QString &message)
{
    DiffCounts->setText(QStringLiteral("The comparison failed."));
    emit compared();
    ShowErrorMessage(message);
}

// Falls back to the changes while the second pass is unfinished or has failed.
std::shared_ptr<const DiffRows> TCompareResultForm::wantedRows() const
{
    return ShowUnchanged->isChecked() && allLines_ ? allLines_ : changedLines_;
}

// Looks for the first change that starts below the current row. With starts 1, 9 and 20, row 9
// leads to 20; with no current row, -1 leads to 1. Past the last start nothing moves.
void TCompareResultForm::NextChangeClick()
{
    if (!model_->rows())
        return;
    const std::vector<int> &starts = model_->rows()->changeStarts;
    const auto next = std::upper_bound(starts.begin(), starts.end(), currentRow());
    if (next != starts.end())
        goToChange(static_cast<int>(next - starts.begin()));
}

// Looks for the last change that starts above the current row. With starts 1, 9 and 20, row 11
// inside the second change leads back to its own start 9, and row 9 leads to 1.
void TCompareResultForm::PrevChangeClick()
{
    if (!model_->rows())
        return;
    const std::vector<int> &starts = model_->rows()->changeStarts;
    const auto after = std::lower_bound(starts.begin(), starts.end(), currentRow());
    if (after != starts.begin())
        goToChange(static_cast<int>(after - starts.begin()) - 1);
}

// Remembers the place before the rows are replaced, because the reset clears the current index and
// row numbers differ between the views. A change is carried over by its index, which relies on
// both views listing the same changes in the same order; another line is found again by its line
// numbers.
void TCompareResultForm::ShowUnchangedClick(bool)
{
    if (!changedLines_ || !model_->rows())
        return;
    const int change = currentChange();
    const int row = currentRow();
    std::optional<DiffRow> anchor;
    if (row >= 0) {
        // A header has no place of its own: the line under it stands for it.
        const std::vector<DiffRow> &rows = model_->rows()->rows;
        const std::size_t line = rows[row].kind == DiffRowKind::HunkHeader ? row + 1 : row;
        if (line < rows.size())
            anchor = rows[line];
    }
    model_->showRows(wantedRows());
    fitColumns();
    if (change >= 0)
        goToChange(change);
    else if (anchor)
        goToRow(RowAtOrAfter(*model_->rows(), *anchor));
    // The reset emits no change of the current row, and goToRow may have no row to go to, so the
    // buttons are refreshed here.
    updateNavigation();
}

void TCompareResultForm::CopyLines()
{
    QModelIndexList chosen = DiffLines->selectionModel()->selectedRows(DiffLinesModel::TextColumn);
    if (chosen.isEmpty())
        return;
    // The selection model promises no order; sorted indexes run by row, so the lines come out as
    // shown.
    std::sort(chosen.begin(), chosen.end());
    QStringList lines;
    for (const QModelIndex &index : chosen)
        lines << index.data().toString();
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

int TCompareResultForm::currentRow() const
{
    const QModelIndex current = DiffLines->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// A row inside a change belongs to the last start at or above it: with starts 1 and 9, row 11
// gives upper bound 2 and so index 1. Kept lines and headers are ruled out first, as they would be
// counted to the change above them.
int TCompareResultForm::currentChange() const
{
    const int row = currentRow();
    const DiffRows *rows = model_->rows();
    if (row < 0 || !rows || !IsChange(rows->rows[row].kind))
        return -1;
    const auto after = std::upper_bound(rows->changeStarts.begin(), rows->changeStarts.end(), row);
    return static_cast<int>(after - rows->changeStarts.begin()) - 1;
}

// Current index and selection are set apart: NoUpdate moves the current row to the change's first
// line, then the whole run is selected at once. For a change at rows 5 to 7, the loop stops at 7
// when row 8 is kept. The model must already hold rows.
void TCompareResultForm::goToChange(int change)
{
    const DiffRows &rows = *model_->rows();
    if (change < 0 || change >= static_cast<int>(rows.changeStarts.size()))
        return;
    const int first = rows.changeStarts[change];
    int last = first;
    while (last + 1 < static_cast<int>(rows.rows.size()) && IsChange(rows.rows[last + 1].kind))
        ++last;
    QItemSelectionModel *selection = DiffLines->selectionModel();
    selection->setCurrentIndex(model_->index(first, DiffLinesModel::TextColumn), QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(model_->index(first, 0), model_->index(last, DiffLinesModel::ColumnCount - 1)),
                      QItemSelectionModel::ClearAndSelect);
    // A change at row 30 puts row 26 at the top; one at row 2 is held at row 0.
    DiffLines->scrollTo(model_->index(std::max(0, first - RowsAboveChange), 0), QAbstractItemView::PositionAtTop);
    DiffLines->horizontalScrollBar()->setValue(0);
}

void TCompareResultForm::goToRow(int row)
{
    if (row < 0)
        return;
    const QModelIndex index = model_->index(row, DiffLinesModel::TextColumn);
    DiffLines->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    DiffLines->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TCompareResultForm::updateNavigation()
{
    const DiffRows *rows = model_->rows();
    if (!rows)
        return;
    const std::vector<int> &starts = rows->changeStarts;
    const int row = currentRow();
    // Same limits as the click handlers, so an enabled button has a change to go to. Inside the
    // first change but below its start, PrevChange is enabled and returns to that start.
    PrevChange->setEnabled(!starts.empty() && starts.front() < row);
    NextChange->setEnabled(!starts.empty() && starts.back() > row);
    const int change = currentChange();
    ChangePosition->setText(change >= 0 ? QStringLiteral("Change %1 of %2").arg(change + 1).arg(starts.size())
                                        : ChangeCountText(starts.size()));
}

// Does nothing without rows, as the viewport can be resized before the comparison ends.
void TCompareResultForm::fitColumns()
{
    const DiffRows *rows = model_->rows();
    if (!rows)
        return;
    const QFontMetrics metrics(DiffLines->font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int padding = 2 * digit;
    QHeaderView *columns = DiffLines->horizontalHeader();
    const int numberWidth = std::max(columns->sectionSizeHint(DiffLinesModel::OldLineColumn),
                                     static_cast<int>(QString::number(changedLines_->highestLine).size()) * digit +
                                         padding);
    columns->resizeSection(DiffLinesModel::OldLineColumn, numberWidth);
    columns->resizeSection(DiffLinesModel::NewLineColumn, numberWidth);
    // As wide as the longest line (one more for the marker), and at least to the window's edge, so colours span the row.
    const qsizetype longest = rows->longestText + 1;
    // With 8 pixels a digit, 120 bytes need 121 * 8 + 16 = 984 pixels. The cap of 1 << 20 applies
    // before the cast, so a huge line can't overflow int.
    const int textWidth = static_cast<int>(std::min<qsizetype>(longest * digit + padding, 1 << 20));
    columns->resizeSection(DiffLinesModel::TextColumn,
                           std::max(textWidth, DiffLines->viewport()->width() - 2 * numberWidth));
}

bool TCompareResultForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DiffLines->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void TCompareResultForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
