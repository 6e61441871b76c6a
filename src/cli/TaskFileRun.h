#pragma once

#include "cli/CliOutput.h"
#include "tasks/files/TaskFile.h"
#include "tasks/model/TaskSpec.h"
#include "tasks/runs/TaskRunReport.h"

#include <QString>

#include <optional>
#include <set>
#include <variant>

// What run-task and run-tasks share: a task file read into the run's copy of
// its task, its database made ready, its run under the task file's lock, and
// the run told in the command line's words.

// The databases one command has made ready, so each is looked at once.
using PreparedDatabases = std::set<QString>;

// A task file ready to run: its task as the run takes it, named after the
// file's absolute path (as the run log names it).
struct ReadyTaskFile {
    TaskSpec spec;
};

// A task file that can not run: status 2 (the file is wrong, read by
// ReadTaskFile) or 1 (its database can not be made), and why.
using TaskFileProblem = CliResult;

TaskFileProblem BadTaskFile(const QString &path, const QString &problem);

// The task of the file at `path`, read and checked, made ready in `folder`.
std::variant<ReadyTaskFile, TaskFileProblem> ReadyTaskFileRun(const QString &path, const TaskFileTask &read,
                                                               const QString &folder, PreparedDatabases &prepared);

// The run, now, on the calling thread, refused while another run of the same
// file is under way. `fallbackFolder`: where DiffIgnore.txt is looked for when
// `folder` has none.
TaskRunReport RunReadyTaskFile(const ReadyTaskFile &ready, const QString &folder, const QString &fallbackFolder);

// How a run went, as run-task reports it: status 0 (complete), 1 (failed or
// not started, or its backup not stored), 3 (stored, but a mail or the
// comparison failed); "Database<TAB>Record" of a stored backup on stdout.
CliResult RunResult(const TaskRunReport &report);

// The words of the run's outcome: "stored", "run only", "not stored",
// "failed" or "not started".
QString OutcomeWord(const TaskRunReport &report);

// The comparison with the previous backup: "changed", "unchanged", "first
// backup", "not compared"; empty when the task does not compare.
QString ChangeWord(const TaskRunReport &report);

// The database's name without ".db"; empty for a run-only task.
QString DatabaseName(const QByteArray &fileName);
