#pragma once

#include "tasks/model/TaskModel.h"
#include "tasks/model/TaskScheduler.h"

#include <QString>

// The automatic tasks of the program and the scheduler that starts their runs.
// The scheduler, made after the model, goes before it: no run outlives the
// model it reads.
struct ProgramTasks {
    // `runner` does each run: RunTask, unless a test says otherwise.
    explicit ProgramTasks(const QString &programFolder, TaskScheduler::Runner runner = TaskScheduler::RunTaskNow);

    // Program close: no run starts any more. With runs under way, asks whether
    // to wait for them or to stop them, and returns once they have ended.
    void Close();

    TaskModel Model;
    TaskScheduler Scheduler;
};

// The close's question about `count` runs under way.
QString RunsUnderWayQuestion(int count);
