#pragma once

#include "tasks/runs/TaskRunLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <map>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TaskModel;
class TaskScheduler;
struct UnloadedTaskFile;

// "Automatic Task Monitor": one row per confirmed task with its settings and
// status, and "Cancel" for the tasks that can still run; below them a row per
// task file of the folder Tasks that is not scheduled, with why. The selected
// task can be run now, edited in the wizard, deleted with its file, or saved
// as a template for importing devices, and its last run-log lines show under
// the grid. Made once and reused; the grid is filled anew at each opening and
// after each of these actions. While shown, each row follows its task (next
// start, status, last run) as it changes and every second, beside the present
// moment of the scheduler's clock. The window opens wide enough for every
// column and may be made bigger; the columns share the width it is given.
class TAutoTaskControlForm : public QDialog {
    Q_OBJECT

public:
    // The run log in `programFolder` gives each status its tooltip, from the
    // runs since `programStart` for tasks without a file (task numbers start
    // at 1 in every program run), from every run for tasks with one.
    // `unloaded` is read at each filling.
    TAutoTaskControlForm(TaskModel &tasks, TaskScheduler &scheduler, const std::vector<UnloadedTaskFile> &unloaded,
                         const QString &programFolder, const QDateTime &programStart, QWidget *parent = nullptr);

    void RefreshTaskGrid();
    // Every task row and the present moment as they stand now; the rows stay.
    void RefreshTaskStates();
    // After the user's confirmation, stops the schedule of the task at `index`
    // for good; a run under way finishes.
    void CancelTask(int index);
    // A run of the task now, beside its schedule; none while one is under way.
    void RunTaskNow(int index);
    // Asks for the wizard to be opened on the task (EditRequested), unless it runs.
    void EditTask(int index);
    // After the user's confirmation, removes the task's file and the task;
    // refused while it runs.
    void DeleteTask(int index);
    // Writes the task to a task file the user chooses, as a template for
    // "Import Devices...".
    void SaveAsTemplate(int index);

    // The task of the selected row; -1 when none, or a file that is not loaded.
    int SelectedTask() const;
    void SelectTask(int index);

    QTableWidget *TaskGrid;
    QPushButton *RunNowBtn;
    QPushButton *EditBtn;
    QPushButton *DeleteBtn;
    QPushButton *TemplateBtn;
    // The last lines the run log holds about the selected task, or why the
    // selected file is not loaded.
    QPlainTextEdit *RunLogLines;
    // The present moment, to read the next starts against.
    QLabel *NowLabel;
    QPushButton *Ok;

signals:
    // The wizard is to be opened on the task; the grid is filled anew after.
    void EditRequested(int taskIndex);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRow(int row, int index, const std::map<QByteArray, TaskRunLogTail> &tails);
    void fillUnloadedRow(int row, const UnloadedTaskFile &file);
    void fitColumns();
    void spreadColumns();
    // The window's size with the grid's columns at their fitted widths.
    QSize naturalSize() const;
    void showSelection();
    // Shows the task's row as it stands now, and its log lines when selected.
    void showTaskState(int index, const std::map<QByteArray, TaskRunLogTail> &tails);
    QString statusTip(int index, const std::map<QByteArray, TaskRunLogTail> &tails) const;
    int rowOf(int index) const;
    // The row's Cancel goes, if it has one.
    void dropCancelButton(int row);
    // Refuses, with the message, when the task runs.
    bool Idle(int index) const;

    TaskModel &tasks_;
    TaskScheduler &scheduler_;
    const std::vector<UnloadedTaskFile> &unloaded_;
    // Read at every change of a task: only what was appended since is read.
    TaskRunLogFollower runLog_;
    // The task index of each row; -1 for a file that is not loaded.
    std::vector<int> rowTasks_;
    // Each column's width before the window's extra width is shared out.
    std::vector<int> fittedWidths_;
    QTimer *refreshTimer_;
};
