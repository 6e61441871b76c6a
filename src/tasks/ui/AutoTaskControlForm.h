#pragma once

#include <QByteArray>

#include <map>

#include <QDateTime>
#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class TaskModel;
struct TaskRunLogTail;

// "Automatic Task Monitor": one row per confirmed task with its settings and
// status, and "Cancel" for the tasks that can still run. Made once and
// reused; the grid is filled anew at each opening and does not follow the
// tasks while the window is open.
class TAutoTaskControlForm : public QDialog {
    Q_OBJECT

public:
    // The run log in `programFolder` gives each status its tooltip, from the
    // runs since `programStart`: task numbers start at 1 in every program run.
    TAutoTaskControlForm(TaskModel &tasks, QString programFolder, QDateTime programStart, QWidget *parent = nullptr);

    void RefreshTaskGrid();
    // Stops the schedule of the task at `index` for good; a run under way finishes.
    void CancelTask(int index);

    QTableWidget *TaskGrid;
    QPushButton *Ok;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillRow(int index, const std::map<QByteArray, TaskRunLogTail> &tails);
    void fitColumns();

    TaskModel &tasks_;
    const QString programFolder_;
    const QDateTime programStart_;
};
