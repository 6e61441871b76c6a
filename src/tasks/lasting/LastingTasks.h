#pragma once

#include "tasks/model/ATCommand.h"
#include "tasks/model/ATTask.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TaskModel;

// The window's tasks outlive the program as task files in the folder Tasks of
// the program folder: Confirm writes one, the start of the program loads them
// all, and each run of a looping task moves the start the file keeps on, so a
// program started again knows which starts it missed.

// Every "*.task" file of the folder Tasks (TasksFolder) but hidden ones, as
// run-tasks takes them, by name; none when there is no folder.
QStringList TaskFolderFiles(const QString &programFolder);

// A path in the folder for a new task's file, named after its target and
// database ("10.0.0.1 CoreBackups.task", "10.0.0.1 run only.task"), with
// " 2", " 3"... added when the name is taken.
QString NewTaskFilePath(const QString &programFolder, const ATTask &task);

// Writes the task, its dialogue and its schedule to `path`, making the folder
// (private to its owner) when it is missing; the file is its owner's alone.
// Why not, in words naming the file.
std::optional<QString> SaveTaskFile(const QString &path, const ATTask &task, const ATCommand &dialogue);

// Removes a task's file; why not, in words naming the file.
std::optional<QString> RemoveTaskFile(const QString &path);

// A task file that is not among the scheduled tasks, and why, in words.
struct UnloadedTaskFile {
    QString path;
    QString why;
};

// Confirms the tasks of `paths` into `model` as if each had just been
// confirmed at `now`, with its file. A looping task whose start passed starts
// at its next start after `now`, and the run log of `programFolder` says how
// many starts it missed (the file keeps the new start); a one-shot task whose
// start passed is confirmed all the same, so the model says "Start passed". A
// task's database is made when it is not there, as Confirm makes it. A file
// that cannot be read, finds the table full or its database not makeable goes
// to the run log and is returned with its problem; so is one without a schedule (a task for the
// command line), which is not scheduled and not logged.
std::vector<UnloadedTaskFile> LoadTaskFiles(TaskModel &model, const QStringList &paths, const QString &programFolder,
                                            const QDateTime &now);
