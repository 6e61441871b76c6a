#pragma once

#include "tasks/runs/SshTaskRun.h"
#include "tasks/model/TaskModel.h"
#include "tasks/runs/TaskRunEnvironment.h"
#include "tasks/runs/TaskRunReport.h"
#include "tasks/runs/TelnetTaskRun.h"

// The bounds of the two runners; a run takes those of its method.
struct TaskRunLimits {
    TelnetRunLimits telnet;
    SshRunLimits ssh;
};

// One run of the confirmed task at `index`, now, on the calling thread: the
// one way the scheduler's run threads and the command line run a task. A
// start that comes while the task's previous run is still under way starts
// nothing. Otherwise the task's runner does the run (an SSH run after the
// library was set up for it; when that fails, "SSH initialization failed!"
// goes to env.showMessage and the task's schedule is stopped, as the
// scheduler does). Once the run has ended (and stored its backup), a task with
// an alarm mails it once when the capture holds its keyword, and a task that
// mails its changes compares the backup the run stored with the previous one
// of its target and mails the difference; a stop asked through env.stop sends
// neither. Every start, run
// or not, is written to the run log in env.programFolder; a log that cannot be
// written is said on stderr and to env.showMessage. The report says what
// happened.
TaskRunReport RunTask(TaskModel &model, int index, const TaskRunEnvironment &env);
TaskRunReport RunTask(TaskModel &model, int index, const TaskRunEnvironment &env, const TaskRunLimits &limits);

// RunTask for a task read from the task file env.taskFile (which must name
// it), holding the file's TaskFileLock for the whole run: while another run of
// the same file holds it (in this process or another), nothing runs, and the
// refused start goes to the run log and to the report (refused, failure).
TaskRunReport RunTaskFileTask(TaskModel &model, int index, const TaskRunEnvironment &env);
