#pragma once

#include "tasks/model/ATCommand.h"
#include "tasks/model/ATTask.h"

#include <QString>

// Everything one run of a task reads, copied as the run starts (from the
// window's table on the GUI thread, or from a task file), so a run never
// reads a table that the window may change while it goes on.
struct TaskSpec {
    int taskNumber = 1;  // from 1, as the monitor counts tasks
    ATTask task;
    ATCommand dialogue;
    // The task file the task lasts in or was read from: the run holds its
    // lock and the run log names the run after it. Empty for a task of the
    // window without one.
    QString taskFile;
};
