#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli run-task [--folder DIR] TASKFILE: runs the task the file
// describes once, now, as the scheduler would, in the program folder DIR
// (databases in DIR/ConfDB, known_hosts and the run log TaskRuns.log in DIR).
// Prints "Database<TAB>Record" for a stored backup. Status 0 for a complete
// run, 1 for a failed one (or one cut at its limit, or one not started while
// another run of the file holds its lock), 2 for a bad task file,
// which runs nothing. "run-task --help" describes the task file.
CliResult RunRunTaskCommand(const QStringList &arguments, const QString &programFolder);
