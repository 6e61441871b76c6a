#pragma once

#include <QByteArray>

#include <map>

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class TaskModel;

// "Automatic Task Monitor": one row per confirmed task with its settings and
// status, and "Cancel" for the tasks that can still run. Made once and
// reused; the grid is filled anew at each opening and does not follow the
// tasks while the window is open.
class TAutoTaskControlForm : public QDialog {
    Q_OBJECT

public:
    // The run log in `programFolder` gives each status its tooltip.
    TAutoTaskControlForm(TaskModel &tasks, QString programFolder, QWidget *parent = nullptr);

    void RefreshTaskGrid();
    // Stops the schedule of the task at `index` for good; a run under way finishes.
    void CancelTask(int index);

    QTableWidget *TaskGrid;
    QPushButton *Ok;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillRow(int index, const std::map<int, QByteArray> &lastLines);
    void fitColumns();

    TaskModel &tasks_;
    const QString programFolder_;
};
