#include "tasks/ui/AutoTaskControlForm.h"

#include "tasks/model/ATTask.h"
#include "tasks/model/TaskModel.h"
#include "tasks/runs/TaskRunLog.h"
#include "uikit/DialogPlacement.h"
#include "uikit/GridCells.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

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
    case TaskState::Canceled:
        break;
    }
    return QStringLiteral("Canceled");
}

QString LastRunText(const std::map<QByteArray, TaskRunLogTail> &tails, const QByteArray &taskName)
{
    const auto tail = tails.find(taskName);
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

}  // namespace

TAutoTaskControlForm::TAutoTaskControlForm(TaskModel &tasks, QString programFolder, QDateTime programStart,
                                           QWidget *parent)
    : QDialog(parent),
      TaskGrid(NamedWidget<QTableWidget>("TaskGrid", 0, static_cast<int>(ColumnCount))),
      Ok(NamedWidget<QPushButton>("Ok", QStringLiteral("&Ok"))),
      tasks_(tasks),
      programFolder_(std::move(programFolder)),
      programStart_(std::move(programStart))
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
    TaskGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TaskGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fitColumns();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TaskGrid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TAutoTaskControlForm::RefreshTaskGrid()
{
    // Buttons of the last opening go: only the rows that can still run get one.
    for (int row = 0; row < TaskGrid->rowCount(); ++row)
        TaskGrid->removeCellWidget(row, ActionColumn);
    TaskGrid->setRowCount(tasks_.TaskCount());
    // The log is read once for every row.
    const std::map<QByteArray, TaskRunLogTail> tails = TaskRunLogTails(programFolder_, 1, programStart_);
    for (int index = 0; index < tasks_.TaskCount(); ++index)
        fillRow(index, tails);
    fitColumns();
}

void TAutoTaskControlForm::fitColumns()
{
    // The given widths are the least; a column grows until its heading and
    // every text show whole in the window's font, and the window with it.
    int gridWidth = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        TaskGrid->resizeColumnToContents(column);
        const int width = std::max(ColumnWidths[column], TaskGrid->columnWidth(column));
        TaskGrid->setColumnWidth(column, width);
        gridWidth += width;
    }
    TaskGrid->setFixedSize(gridWidth + TaskGrid->verticalScrollBar()->sizeHint().width() + 2 * TaskGrid->frameWidth(),
                           GridHeight);
}

void TAutoTaskControlForm::fillRow(int index, const std::map<QByteArray, TaskRunLogTail> &tails)
{
    const ATTask &task = tasks_.Task(index);
    QTableWidgetItem *id = IdCell(index + 1, palette());
    id->setFlags(Qt::NoItemFlags);
    TaskGrid->setItem(index, IdColumn, id);
    TaskGrid->setItem(index, TargetColumn, ReadOnlyCell(Text(task.TargetIp)));
    TaskGrid->setItem(index, MethodColumn,
                      ReadOnlyCell(task.UseTelnet ? QStringLiteral("Telnet") : QStringLiteral("SSH")));
    TaskGrid->setItem(index, DatabaseColumn, ReadOnlyCell(Text(task.DbFileName)));
    TaskGrid->setItem(index, BeginColumn, ReadOnlyCell(Text(task.StartDate + ' ' + task.StartTime)));
    TaskGrid->setItem(index, IntervalColumn,
                      ReadOnlyCell(task.LoopEnabled ? Text(task.LoopHours + "h " + task.LoopMinutes + "m") : QString()));
    TaskGrid->setItem(index, AlarmColumn, ReadOnlyCell(task.SendAlarm ? QStringLiteral("Yes") : QStringLiteral("No")));
    TaskGrid->setItem(index, KeywordColumn, ReadOnlyCell(task.SendAlarm ? Text(task.AlarmKeyword) : QString()));
    TaskGrid->setItem(index, EmailColumn, ReadOnlyCell(task.SendAlarm ? Text(task.AdminEmail) : QString()));
    const TaskState state = tasks_.State(index);
    QTableWidgetItem *statusCell = ReadOnlyCell(StatusText(state));
    QString tip = state == TaskState::StartPassed
                      ? QStringLiteral("Its start time had passed when it was confirmed: it never runs.")
                      : LastRunText(tails, TaskRunLogName(index + 1, tasks_.TaskFile(index)));
    if (const QString caution = MailCaution(task); !caution.isEmpty())
        tip += QLatin1Char('\n') + caution;
    statusCell->setToolTip(tip);
    TaskGrid->setItem(index, StatusColumn, statusCell);
    TaskGrid->setItem(index, ActionColumn, ReadOnlyCell(QString()));
    if (!tasks_.TaskTimerActive(index))
        return;
    // A cell widget moves with its row when the grid scrolls.
    auto *cancel = NamedWidget<QPushButton>("Cancel", QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this, index] { CancelTask(index); });
    TaskGrid->setCellWidget(index, ActionColumn, cancel);
}

void TAutoTaskControlForm::CancelTask(int index)
{
    tasks_.EndSchedule(index, ScheduleEnd::Canceled);
    if (QWidget *cancel = TaskGrid->cellWidget(index, ActionColumn)) {
        cancel->hide();
        cancel->setEnabled(false);
    }
    TaskGrid->item(index, StatusColumn)->setText(StatusText(TaskState::Canceled));
    repaint();
    ShowMessage(QStringLiteral("Selected automatic task has been canceled!"));
}

void TAutoTaskControlForm::showEvent(QShowEvent *event)
{
    RefreshTaskGrid();
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
