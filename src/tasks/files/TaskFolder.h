#pragma once

#include <QString>

#include <optional>

// Where the lasting task files live: one file per task, NAME.task, in the
// folder Tasks of the program folder (private to its owner, as they hold
// logins).

inline constexpr QLatin1String TaskFileSuffix(".task");

// Program folder + "/Tasks".
QString TasksFolder(const QString &programFolder);

// The folder + "/" + name + ".task"; the name must have passed TaskNameProblem.
QString TaskFilePath(const QString &tasksFolder, const QString &name);

// Why `name` cannot name a task file: it is empty, holds a character no file
// name of ours may hold, starts with a dot (a hidden file), has a blank at
// either end, or is too long. Nothing when it can.
std::optional<QString> TaskNameProblem(const QString &name);

// Why `name` cannot be a file name of ours on any system a folder may be
// copied to: a control character or one of / \ : * ? " < > |. Nothing when
// none is in it.
std::optional<QString> FileNameCharacterProblem(const QString &name);
