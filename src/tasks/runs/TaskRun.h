#pragma once

#include "tasks/model/TaskSpec.h"
#include "tasks/runs/SshTaskRun.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"
#include "tasks/runs/TaskRunSlot.h"
#include "tasks/runs/TelnetTaskRun.h"

// The bounds of the two runners; a run takes those of its method.
struct TaskRunLimits {
    TelnetRunLimits telnet;
    SshRunLimits ssh;
};

// One run of the task `spec`, now, on the calling thread: the one way the
// scheduler's run threads and the command line run a task. A start whose
// `slot` is not held (the task's previous run is still under way) starts
// nothing; nor does one while another run of the task file spec.taskFile
// holds its TaskFileLock (in this process or another), which a task with a
// file holds for the whole run. Otherwise the task's runner does the run (an
// SSH run after the library was set up for it; when that fails, "SSH
// initialization failed!" goes to env.showMessage and the report asks for the
// task's schedule to end as failed). Once the run has ended (and stored its
// backup), a task with an alarm mails it once when the capture holds its
// keyword, and a task that mails its changes compares the backup the run
// stored with the previous one of its target and mails the difference; a stop
// asked through env.stop sends neither. Every start, run or not, is written to
// the run log in env.programFolder; a log that cannot be written is said on
// stderr and to env.showMessage. The slot is given back as the run returns.
// The report says what happened; a refused start is `refused`, failed.
TaskRunReport RunTask(const TaskSpec &spec, TaskRunSlot slot, const TaskRunEnvironment &env,
                      const TaskRunLimits &limits = {});
