#pragma once

#include "tasks/TaskModel.h"
#include "tasks/TaskScheduler.h"

#include <QString>

// The automatic tasks of the program and the scheduler that starts their runs.
struct ProgramTasks {
    // Made once per program window set and never destroyed: a run under way
    // reads its task from the model on its own thread, possibly after the
    // windows are gone, and nobody waits for it (a run may last minutes).
    static ProgramTasks &MakeForProcessLifetime(const QString &programFolder);

    TaskModel Model;
    TaskScheduler Scheduler;

private:
    explicit ProgramTasks(const QString &programFolder);
};
