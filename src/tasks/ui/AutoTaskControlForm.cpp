/*
 * Shows the task table in a grid and lets the user run, edit, delete, cancel or export the
 * selected task. RefreshTaskGrid rebuilds the rows, held tasks first and task files that were not
 * loaded after them, and records in rowTasks_ which task index a row stands for, with -1 for a
 * file; the selection and the row updates go through that list. While the window is visible a
 * timer calls RefreshTaskStates once a second, and the model's state signal updates single rows in
 * between. Those updates change texts and remove Cancel buttons, so an action that may add a row
 * or a button has to rebuild the grid and select its task again.
 */
#include "tasks/ui/AutoTaskControlForm.h"

#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/ATTask.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/TaskModel.h"
#include "tasks/schedule/TaskScheduler.h"
#include "tasks/runs/TaskRunLog.h"
#include "uikit/Choosers.h"
#include "uikit/DialogPlacement.h"
#include "uikit/GridCells.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// The order ties three lists together: these numbers, ColumnWidths and the heading labels in the
// constructor. A new column goes into all three at the same place, before ColumnCount, which
// counts them.
enum Column {
    IdColumn,
    TargetColumn,
    MethodColumn,
    DatabaseColumn,
    BeginColumn,
    IntervalColumn,
    AlarmColumn,
    KeywordColumn,
    EmailColumn,
    StatusColumn,
    ActionColumn,
    ColumnCount
};

constexpr int ColumnWidths[ColumnCount] = {64, 88, 79, 101, 100, 77, 82, 83, 65, 62, 64};
constexpr int GridHeight = 260;
constexpr int RefreshIntervalMs = 1000;
// How many of the selected task's run-log lines show under the grid.
constexpr int LogLineCount = 8;

QString StatusText(TaskState state)
{
    switch (state) {
    case TaskState::NotStarted:
        return QStringLiteral("Not started");
    // A looping task between runs still runs, as far as the user is concerned.
    case TaskState::Waiting:
    case TaskState::Running:
        return QStringLiteral("Running");
    case TaskState::Finished:
        return QStringLiteral("Finished");
    case TaskState::StartPassed:
        return QStringLiteral("Start passed");
    case TaskState::Failed:
        return QStringLiteral("Failed");
    // Leaves the switch for the return below it, so the function also ends with a text for a value
    // that none of the cases names.
    case TaskState::Canceled:
        break;
    }
    return QStringLiteral("Canceled");
}

QString LastRunText(const std::map<QByteArray, TaskRunLogTail> &tails, const QByteArray &taskName)
{
    const auto tail = tails.find(taskName);
    // The log may hold lines for a task without a last run among them; for the user both cases
    // mean the same.
    if (tail == tails.end() || tail->second.lastRun.isEmpty())
        return QStringLiteral("No run of this task is in the run log.");
    return QStringLiteral("Last run: ") +
           QString::fromUtf8(tail->second.lastRun).replace(QLatin1Char('\t'), QStringLiteral("  "));
}

// What the user should know of how the task's mail travels; nothing when it
// is protected as by default.
QString MailCaution(const ATTask &task)
{
    if (!task.SendAlarm && !task.MailChanges)
        return {};
    // Tested before the certificate, because a plain connection has none to verify and its caution
    // is the graver one.
    if (task.MailSecurity == SmtpSecurity::None)
        return QStringLiteral("Its mail travels without encryption, the SMTP password readable.");
    if (!task.VerifyCertificate)
        return QStringLiteral("Its mail server's certificate is not verified.");
    return {};
}

QString Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// "Begin Time": the start to come. A task that will never start again has
// none, unless it is the start it made or the one that had passed.
QString BeginText(const TaskModel &tasks, int index)
{
    const ATTask &task = tasks.Task(index);
    const TaskState state = tasks.State(index);
    // With the timer off, a looping task that has ended and a canceled one-time task show an empty
    // cell. A finished one-time task still shows the start it made, and StartPassed shows the
    // start that was missed. With the timer active the start is always shown.
    const bool noStartToCome = !tasks.TaskTimerActive(index) && state != TaskState::StartPassed &&
                               (task.LoopEnabled || state == TaskState::Canceled);
    return noStartToCome ? QString() : Text(task.StartDate + ' ' + task.StartTime);
}

QString NowText(const QDateTime &now)
{
    return QStringLiteral("Now: ") + Text(DateTimeText(now));
}

QString LogText(const QByteArrayList &lines)
{
    return QString::fromUtf8(lines.join('\n')).replace(QLatin1Char('\t'), QStringLiteral("  "));
}

QString TemplateSavedText(const QString &path)
{
    // The names in ${ } are shown to the user as they stand; arg replaces just the %1 with the
    // path.
    return QStringLiteral("The task is saved as the template %1.\n"
                          "Before importing devices with it, put ${Address} in place of its target and ${User}, "
                          "${Password} and ${Enable} in place of the login in its dialogue (and ${Name} where the "
                          "device's name belongs, such as the database): each device's row of the inventory fills "
                          "them in. The file holds this task's passwords until then: keep it private.")
        .arg(path);
}

}  // namespace

// The grid starts without rows and gets them in showEvent, so nothing here depends on the tasks
// that exist when the window is made.
TAutoTaskControlForm::TAutoTaskControlForm(TaskModel &tasks, TaskScheduler &scheduler,
                                           const std::vector<UnloadedTaskFile> &unloaded,
                                           const QString &programFolder, const QDateTime &programStart,
                                           QWidget *parent)
    : QDialog(parent),
      TaskGrid(NamedWidget<QTableWidget>("TaskGrid", 0, static_cast<int>(ColumnCount))),
      RunNowBtn(NamedWidget<QPushButton>("RunNowBtn", QStringLiteral("&Run now"))),
      EditBtn(NamedWidget<QPushButton>("EditBtn", QStringLiteral("&Edit…"))),
      DeleteBtn(NamedWidget<QPushButton>("DeleteBtn", QStringLiteral("&Delete"))),
      TemplateBtn(NamedWidget<QPushButton>("TemplateBtn", QStringLiteral("Save as &Template…"))),
      RunLogLines(NamedWidget<QPlainTextEdit>("RunLogLines")),
      NowLabel(NamedWidget<QLabel>("NowLabel")),
      Ok(NamedWidget<QPushButton>("Ok", QStringLiteral("&Ok"))),
      tasks_(tasks),
      scheduler_(scheduler),
      unloaded_(unloaded),
      runLog_(programFolder, LogLineCount, programStart),
      fittedWidths_(ColumnCount, 0),
      refreshTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Automatic Task Monitor"));

    TaskGrid->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Target Ip"),
                                         QStringLiteral("Backup Method"), QStringLiteral("Database"),
                                         QStringLiteral("Begin Time"), QStringLiteral("Loop Interval"),
                                         QStringLiteral("Send Alarm"), QStringLiteral("Alarm Keyword"),
                                         QStringLiteral("Admin Email"), QStringLiteral("Status"),
                                         QStringLiteral("Action")});
    TaskGrid->verticalHeader()->hide();
    TaskGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TaskGrid->setWordWrap(false);
    // With the bar always there, the viewport's width does not jump when the rows outgrow the
    // grid, and naturalSize can count on the bar's width.
    TaskGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns share the width the user gives the window.
    TaskGrid->viewport()->installEventFilter(this);
    TaskGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TaskGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RunLogLines->setReadOnly(true);
    RunLogLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for about nine lines: the eight from the log and, for a file that was not loaded, the
    // reason showSelection puts above them.
    RunLogLines->setFixedHeight(RunLogLines->fontMetrics().lineSpacing() * (LogLineCount + 1));

    auto *actions = new QHBoxLayout;
    for (QPushButton *button : {RunNowBtn, EditBtn, DeleteBtn, TemplateBtn}) {
        // In a dialog a focused button with autoDefault takes the Enter key; without it Enter
        // stays with Ok, the default button.
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    actions->addStretch();
    actions->addWidget(NowLabel);
    actions->addWidget(Ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TaskGrid, 1);
    layout->addWidget(RunLogLines);
    layout->addLayout(actions);

    refreshTimer_->setInterval(RefreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &TAutoTaskControlForm::RefreshTaskStates);

    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    // Turns a method that takes a task index into a slot for clicked. The selection is read at the
    // moment of the click, and with no task selected, or a file's row, the click does nothing.
    const auto onSelected = [this](void (TAutoTaskControlForm::*action)(int)) {
        return [this, action] {
            if (const int index = SelectedTask(); index >= 0)
                (this->*action)(index);
        };
    };
    connect(RunNowBtn, &QPushButton::clicked, this, onSelected(&TAutoTaskControlForm::RunTaskNow));
    connect(EditBtn, &QPushButton::clicked, this, onSelected(&TAutoTaskControlForm::EditTask));
    connect(DeleteBtn, &QPushButton::clicked, this, onSelected(&TAutoTaskControlForm::DeleteTask));
    connect(TemplateBtn, &QPushButton::clicked, this, onSelected(&TAutoTaskControlForm::SaveAsTemplate));
    connect(TaskGrid, &QTableWidget::itemSelectionChanged, this, &TAutoTaskControlForm::showSelection);
    // Brings a change to its row without waiting for the next tick. The connection also works
    // while the window is hidden; showTaskState ignores a task that has no row.
    connect(&tasks_, &TaskModel::TaskStateChanged, this,
            [this](int index) { showTaskState(index, runLog_.Tails()); });
    showSelection();
    // Must come before naturalSize, which adds up fittedWidths_; until this call they are zero.
    fitColumns();
    resize(naturalSize());
}

void TAutoTaskControlForm::RefreshTaskGrid()
{
    // Buttons of the last opening go: only the rows that can still run get one.
    for (int row = 0; row < TaskGrid->rowCount(); ++row)
        dropCancelButton(row);
    // Deleted tasks leave gaps in the indexes. With tasks 0 and 2 held and one file not loaded,
    // the list becomes 0, 2, -1 and taskRows is 2, so the file's row is row 2.
    rowTasks_.clear();
    for (int index = 0; index < tasks_.TaskCount(); ++index)
        if (tasks_.Holds(index))
            rowTasks_.push_back(index);
    const int taskRows = static_cast<int>(rowTasks_.size());
    rowTasks_.resize(rowTasks_.size() + unloaded_.size(), -1);
    // After the rebuild a row may stand for another task, so a kept selection could point the
    // buttons at the wrong one. Callers that want the task selected again call SelectTask
    // afterwards.
    TaskGrid->clearSelection();
    TaskGrid->setRowCount(static_cast<int>(rowTasks_.size()));
    // The log is read once for every row.
    const std::map<QByteArray, TaskRunLogTail> &tails = runLog_.Tails();
    for (int row = 0; row < taskRows; ++row)
        fillRow(row, rowTasks_[row], tails);
    for (int file = 0; file < static_cast<int>(unloaded_.size()); ++file)
        fillUnloadedRow(taskRows + file, unloaded_[file]);
    // After the rows are filled, because the widths are measured from their texts.
    fitColumns();
    showSelection();
}

// Returns -1 for a task without a row. Asked for -1 itself, it finds the first row of a file that
// was not loaded, which showSelection makes use of.
int TAutoTaskControlForm::rowOf(int index) const
{
    const auto row = std::find(rowTasks_.begin(), rowTasks_.end(), index);
    return row == rowTasks_.end() ? -1 : static_cast<int>(row - rowTasks_.begin());
}

int TAutoTaskControlForm::SelectedTask() const
{
    const QList<QTableWidgetSelectionRange> ranges = TaskGrid->selectedRanges();
    if (ranges.isEmpty())
        return -1;
    const int row = ranges.first().topRow();
    // The result is -1 for a file's row as well as for no selection. The bound matters during
    // RefreshTaskGrid, when rowTasks_ is already new while the grid still has its old rows.
    return row < static_cast<int>(rowTasks_.size()) ? rowTasks_[row] : -1;
}

void TAutoTaskControlForm::SelectTask(int index)
{
    // For a task that has no row this passes -1, and selectRow then selects nothing.
    TaskGrid->selectRow(rowOf(index));
}

QString TAutoTaskControlForm::statusTip(int index, const std::map<QByteArray, TaskRunLogTail> &tails) const
{
    // A missed start is explained instead of looking for a last run. Otherwise the log is searched
    // under the name built from the task's file and its id, which is the index plus 1 as in the
    // first column.
    QString tip = tasks_.State(index) == TaskState::StartPassed
                      ? QStringLiteral("Its start time had passed when it was confirmed or loaded: it never runs.")
                      : LastRunText(tails, TaskRunLogName(index + 1, tasks_.TaskFile(index)));
    if (const QString caution = MailCaution(tasks_.Task(index)); !caution.isEmpty())
        tip += QLatin1Char('\n') + caution;
    return tip;
}

void TAutoTaskControlForm::RefreshTaskStates()
{
    // Taken from the scheduler and not from the system, so it can be compared with the begin times
    // in the grid.
    NowLabel->setText(NowText(scheduler_.Now()));
    // The log is read once for every row; a task kept in a file may have run
    // from the command line meanwhile.
    const std::map<QByteArray, TaskRunLogTail> &tails = runLog_.Tails();
    // Goes by the rows as they were last built. A task confirmed since then has no row and appears
    // with the next RefreshTaskGrid.
    for (const int index : rowTasks_)
        if (tasks_.Holds(index))
            showTaskState(index, tails);
    showSelection();
}

void TAutoTaskControlForm::showTaskState(int index, const std::map<QByteArray, TaskRunLogTail> &tails)
{
    const int row = rowOf(index);
    if (row < 0)
        return;
    // The cell exists, because fillRow puts an item into every column of a task's row.
    TaskGrid->item(row, BeginColumn)->setText(BeginText(tasks_, index));
    QTableWidgetItem *statusCell = TaskGrid->item(row, StatusColumn);
    statusCell->setText(StatusText(tasks_.State(index)));
    statusCell->setToolTip(statusTip(index, tails));
    // The button is only taken away here. A task whose timer becomes active again gets one from
    // fillRow, which is why RunTaskNow and EditTask rebuild the grid.
    if (!tasks_.TaskTimerActive(index))
        dropCancelButton(row);
    if (SelectedTask() == index)
        showSelection();
}

void TAutoTaskControlForm::showSelection()
{
    const int index = SelectedTask();
    for (QPushButton *button : {RunNowBtn, EditBtn, DeleteBtn, TemplateBtn})
        button->setEnabled(index >= 0);
    const QList<QTableWidgetSelectionRange> ranges = TaskGrid->selectedRanges();
    // Finds the file behind a row that is no task. With rowTasks_ holding 0, 2, -1, -1 and row 3
    // selected, the first file row is 2, so file becomes 1, the second entry of unloaded_. With
    // nothing selected, or a task selected, file stays -1.
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    // Rows of files not loaded follow the tasks' rows.
    const int file = index < 0 && row >= 0 && rowOf(-1) >= 0 ? row - rowOf(-1) : -1;
    if (index < 0 && (file < 0 || file >= static_cast<int>(unloaded_.size()))) {
        RunLogLines->setPlainText(QStringLiteral("Select a task to see its last lines in the run log."));
        return;
    }
    const QString taskFile = index >= 0 ? tasks_.TaskFile(index) : unloaded_[file].path;
    const std::map<QByteArray, TaskRunLogTail> &tails = runLog_.Tails();
    // For a file that was not loaded index is -1, so the id passed on is 0 and the path alone
    // tells which task is meant.
    const auto tail = tails.find(TaskRunLogName(index + 1, taskFile));
    QString text = tail == tails.end() ? QStringLiteral("The run log holds nothing about this task yet.")
                                       : LogText(tail->second.lines);
    if (index < 0)
        text = unloaded_[file].why + QLatin1Char('\n') + text;
    // Shown anew every second: the same text keeps the user's place and selection.
    if (RunLogLines->toPlainText() != text)
        RunLogLines->setPlainText(text);
}

void TAutoTaskControlForm::fitColumns()
{
    // The given widths are the least; a column grows until its heading and
    // every text show whole in the window's font.
    for (int column = 0; column < ColumnCount; ++column) {
        // The call sets the column's width, and the next line reads it back. A column with a least
        // width of 62 whose text needs 80 is fitted to 80; one that needs 50 stays at 62.
        TaskGrid->resizeColumnToContents(column);
        fittedWidths_[column] = std::max(ColumnWidths[column], TaskGrid->columnWidth(column));
    }
    spreadColumns();
}

void TAutoTaskControlForm::spreadColumns()
{
    // Width beyond the fitted widths goes to the columns in their proportion,
    // the last one taking what rounding leaves.
    const int fitted = std::accumulate(fittedWidths_.begin(), fittedWidths_.end(), 0);
    // The viewport can be resized before fitColumns has run for the first time. The widths are
    // still zero then, and the division below would fail.
    if (fitted == 0)
        return;
    // In a viewport narrower than the fitted widths the columns keep those widths and the grid
    // scrolls sideways instead of cutting texts.
    const int room = std::max(TaskGrid->viewport()->width(), fitted);
    int given = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        // With the least widths, 865 in all, and a viewport of 1000, the first column gets 64 *
        // 1000 / 865 = 73. The first ten add up to 920 after rounding down, so the last one gets
        // 80 and no gap is left. The product is formed in 64 bits so that it cannot overflow an
        // int.
        const int width = column + 1 < ColumnCount
                              ? static_cast<int>(static_cast<qint64>(fittedWidths_[column]) * room / fitted)
                              : room - given;
        TaskGrid->setColumnWidth(column, width);
        given += width;
    }
}

QSize TAutoTaskControlForm::naturalSize() const
{
    // The whole grid, its columns at their fitted widths, and what lies around it.
    const int fitted = std::accumulate(fittedWidths_.begin(), fittedWidths_.end(), 0);
    const QSize grid(fitted + TaskGrid->verticalScrollBar()->sizeHint().width() + 2 * TaskGrid->frameWidth(),
                     GridHeight);
    // The dialog's size hint already contains the grid's own hint, so just the difference is
    // added: with a hint 192 high, 260 - 192 = 68 more. A difference below zero counts as zero,
    // and the window does not shrink under its hint.
    return sizeHint() + (grid - TaskGrid->sizeHint()).expandedTo(QSize(0, 0));
}

bool TAutoTaskControlForm::eventFilter(QObject *watched, QEvent *event)
{
    // Setting column widths does not alter the viewport's width, so this does not set off another
    // resize. The event is passed on below and still reaches the viewport.
    if (watched == TaskGrid->viewport() && event->type() == QEvent::Resize)
        spreadColumns();
    return QDialog::eventFilter(watched, event);
}

void TAutoTaskControlForm::fillUnloadedRow(int row, const UnloadedTaskFile &file)
{
    // An empty cell for each column first, since the row may have belonged to a task before the
    // rebuild and would otherwise go on showing its texts.
    for (int column = 0; column < ColumnCount; ++column)
        TaskGrid->setItem(row, column, ReadOnlyCell(QString()));
    // The id cell cannot be selected, but the other cells can, so the user can pick the row and
    // read why the file was not loaded.
    TaskGrid->item(row, IdColumn)->setFlags(Qt::NoItemFlags);
    TaskGrid->setItem(row, TargetColumn, ReadOnlyCell(QFileInfo(file.path).fileName()));
    TaskGrid->item(row, TargetColumn)->setToolTip(file.path);
    QTableWidgetItem *status = ReadOnlyCell(QStringLiteral("Not loaded"));
    status->setToolTip(file.why);
    TaskGrid->setItem(row, StatusColumn, status);
}

// Expects a row that has no Cancel button left, as RefreshTaskGrid sees to. It returns early for a
// task without an active timer, and an old button would then stay beside it.
void TAutoTaskControlForm::fillRow(int row, int index, const std::map<QByteArray, TaskRunLogTail> &tails)
{
    const ATTask &task = tasks_.Task(index);
    QTableWidgetItem *id = IdCell(index + 1, palette());
    id->setFlags(Qt::NoItemFlags);
    TaskGrid->setItem(row, IdColumn, id);
    TaskGrid->setItem(row, TargetColumn, ReadOnlyCell(Text(task.TargetIp)));
    TaskGrid->setItem(row, MethodColumn,
                      ReadOnlyCell(task.UseTelnet ? QStringLiteral("Telnet") : QStringLiteral("SSH")));
    TaskGrid->setItem(row, DatabaseColumn, ReadOnlyCell(Text(task.DbFileName)));
    TaskGrid->setItem(row, BeginColumn, ReadOnlyCell(BeginText(tasks_, index)));
    // The stored interval texts are put together as they are: "24" and "0" show as 24h 0m.
    TaskGrid->setItem(row, IntervalColumn,
                      ReadOnlyCell(task.LoopEnabled ? Text(task.LoopHours + "h " + task.LoopMinutes + "m") : QString()));
    TaskGrid->setItem(row, AlarmColumn, ReadOnlyCell(task.SendAlarm ? QStringLiteral("Yes") : QStringLiteral("No")));
    TaskGrid->setItem(row, KeywordColumn, ReadOnlyCell(task.SendAlarm ? Text(task.AlarmKeyword) : QString()));
    TaskGrid->setItem(row, EmailColumn, ReadOnlyCell(task.SendAlarm ? Text(task.AdminEmail) : QString()));
    QTableWidgetItem *statusCell = ReadOnlyCell(StatusText(tasks_.State(index)));
    statusCell->setToolTip(statusTip(index, tails));
    TaskGrid->setItem(row, StatusColumn, statusCell);
    TaskGrid->setItem(row, ActionColumn, ReadOnlyCell(QString()));
    if (!tasks_.TaskTimerActive(index))
        return;
    // A cell widget moves with its row when the grid scrolls.
    auto *cancel = NamedWidget<QPushButton>("Cancel", QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    // The slot keeps the task's index and not the row: rows move up when a task above is deleted,
    // whereas the index stays with the task.
    connect(cancel, &QPushButton::clicked, this, [this, index] { CancelTask(index); });
    TaskGrid->setCellWidget(row, ActionColumn, cancel);
}

void TAutoTaskControlForm::dropCancelButton(int row)
{
    // Null when the row has no button, so this can be called for a row on every refresh without a
    // check by the caller.
    QWidget *cancel = TaskGrid->cellWidget(row, ActionColumn);
    if (!cancel)
        return;
    // Deleted later, as it may be the button being clicked; until then the
    // grid no longer places it, so it must not stay in sight.
    cancel->hide();
    cancel->setEnabled(false);
    TaskGrid->removeCellWidget(row, ActionColumn);
}

void TAutoTaskControlForm::CancelTask(int index)
{
    const QString question =
        QStringLiteral("Cancel automatic task %1 (%2)? It will not start again; a run under way finishes.")
            .arg(index + 1)
            .arg(Text(tasks_.Task(index).TargetIp));
    // The first answer is what closing the box answers: the task goes on.
    if (AskQuestion(question, {QStringLiteral("&No"), QStringLiteral("&Yes")}) != 1)
        return;
    // The model's change puts the row right.
    tasks_.EndSchedule(index, ScheduleEnd::Canceled);
    // Paints at once, so the row already shows the new status while the message below waits for
    // its answer.
    repaint();
    ShowMessage(QStringLiteral("Selected automatic task has been canceled!"));
}

// Does more than answer: for a running task it also tells the user why nothing happens, so callers
// just return. A looping task that waits between two runs counts as idle.
bool TAutoTaskControlForm::Idle(int index) const
{
    if (tasks_.State(index) != TaskState::Running)
        return true;
    ShowMessage(TaskRunningText());
    return false;
}

void TAutoTaskControlForm::RunTaskNow(int index)
{
    if (tasks_.State(index) == TaskState::Running) {
        ShowMessage(QStringLiteral("This task is running already: its run goes on."));
        return;
    }
    // The running case is dealt with above, so a second run is not started beside one under way.
    scheduler_.StartTaskRun(index);
    RefreshTaskGrid();
    SelectTask(index);
}

void TAutoTaskControlForm::EditTask(int index)
{
    if (!Idle(index))
        return;
    // A directly connected receiver has finished when emit returns, so the rebuild that follows
    // shows what it changed. The rebuild clears the selection, hence the SelectTask after it.
    emit EditRequested(index);
    RefreshTaskGrid();
    SelectTask(index);
}

void TAutoTaskControlForm::DeleteTask(int index)
{
    if (!Idle(index))
        return;
    const ATTask &task = tasks_.Task(index);
    // Fetched while the task is still in the table. The reference above must not be used once
    // DeleteTask has been called.
    const QString file = tasks_.TaskFile(index);
    // The id is filled in first, then target and file together in one call, so a percent sign with
    // a digit in either of them is not taken for a place to fill.
    const QString question =
        QStringLiteral("Delete automatic task %1 (%2)?%3 The backups it stored stay in their database.")
            .arg(index + 1)
            .arg(Text(task.TargetIp),
                 file.isEmpty() ? QString() : QStringLiteral(" Its task file %1 is removed.").arg(file));
    if (AskQuestion(question, {QStringLiteral("Cance&l"), QStringLiteral("&Delete")}) != 1)
        return;
    // The file goes first: a task whose file stays would come back at the next start.
    if (const std::optional<QString> failure = RemoveTaskFile(file)) {
        // Nothing has been changed in the table at this point: the task stays there and keeps its
        // schedule.
        ShowMessage(*failure + QStringLiteral("\nThe task is not deleted."));
        return;
    }
    tasks_.DeleteTask(index);
    // No SelectTask this time, as the task is gone; the buttons stay disabled until the user picks
    // another row.
    RefreshTaskGrid();
}

void TAutoTaskControlForm::SaveAsTemplate(int index)
{
    const QString path = ActiveChoosers().saveFileName(this, QStringLiteral("Save as Template"),
                                                       QStringLiteral("Task files (*.task)"));
    // An empty path means that the user closed the chooser without a name.
    if (path.isEmpty())
        return;
    // Writes the same kind of file as the wizard does, passwords included. SetTaskFile is not
    // called, so the task stays tied to its own file and a later edit does not overwrite the
    // template.
    if (const std::optional<QString> failure = SaveTaskFile(path, tasks_.Task(index), tasks_.Dialogue(index))) {
        ShowMessage(*failure);
        return;
    }
    ShowMessage(TemplateSavedText(path));
}

void TAutoTaskControlForm::showEvent(QShowEvent *event)
{
    // The rows come first, because naturalSize below uses the column widths that RefreshTaskGrid
    // has fitted to them.
    RefreshTaskGrid();
    NowLabel->setText(NowText(scheduler_.Now()));
    // Longer texts than at the last opening: the window grows to show them.
    resize(size().expandedTo(naturalSize()));
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
    // Started here and stopped in hideEvent, so the run log is not read once a second for a window
    // that nobody sees.
    refreshTimer_->start();
}

void TAutoTaskControlForm::hideEvent(QHideEvent *event)
{
    // State changes still arrive through the model's signal, and the next showEvent rebuilds the
    // grid in full.
    refreshTimer_->stop();
    QDialog::hideEvent(event);
}
