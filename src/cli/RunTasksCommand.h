#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli run-tasks [--folder DIR] [--jobs N] [TASKFILE|FOLDER...]: runs
// many task files once, N at a time (default 16), each as run-task runs it,
// on a thread of its own (default: every *.task file in DIR/Tasks; a FOLDER:
// its *.task files). As each run ends, one line on stdout: task file, target,
// outcome, database, record, bytes, change, tab-separated; a wrong task file
// or a failed run is said on stderr and the others go on. On a terminal a
// progress line, and a summary on stderr at the end. Status 0 when every run
// is complete, 1 when any failed or did not run, 3 when all stored but a mail
// or comparison failed, 2 for a usage error.
CliResult RunRunTasksCommand(const QStringList &arguments, const QString &programFolder);
