#pragma once

#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/TaskModel.h"
#include "tasks/schedule/TaskScheduler.h"

#include <QString>
#include <QStringList>

#include <vector>

// The automatic tasks of the program and the scheduler that starts their runs.
// The scheduler, made after the model, goes before it: no run's report
// reaches a model that is gone. The task files of the folder Tasks are loaded
// at once, and a looping task's file follows its next start.
struct ProgramTasks {
    // `runner` does each run: RunTask, unless a test says otherwise; `clock`
    // is the scheduler's and the loading's.
    explicit ProgramTasks(const QString &programFolder, TaskScheduler::Runner runner = TaskScheduler::RunTaskNow,
                          TaskScheduler::Clock clock = TaskScheduler::CurrentMoment);

    // Schedules the tasks of these files as LoadTaskFiles does; the files
    // not loaded join Unloaded, and are returned.
    std::vector<UnloadedTaskFile> Load(const QStringList &paths);

    // Program close: no run starts any more. With runs under way, asks whether
    // to wait for them or to stop them, and returns once they have ended.
    void Close();

    TaskModel Model;
    TaskScheduler Scheduler;
    // The task files that are not scheduled, and why; the monitor shows them.
    std::vector<UnloadedTaskFile> Unloaded;

private:
    void keepNextStart(int index);

    const QString programFolder_;
    const TaskScheduler::Clock clock_;
};

// The close's question about `count` runs under way.
QString RunsUnderWayQuestion(int count);
