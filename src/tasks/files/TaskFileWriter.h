#pragma once

#include "tasks/files/TaskFile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The text of a task file that ReadTaskFile reads back to `task`: its
// [Task], [Alarm] when it mails, [Schedule] when it is scheduled, and its
// [Dialogue]. Every value reads back byte for byte (quotes, commas, blanks at
// either end, backslashes, control characters, non-ASCII). Refused, naming
// the field, is what no task file can hold: text that is not UTF-8, a
// dialogue without lines or with an empty expect string.
std::variant<QByteArray, QString> TaskFileText(const TaskFileTask &task);

// Writes that text as the file at `path`, mode 0600, replacing it at once
// (a reader never sees a part of it). Nothing, or why it was not written; the
// file that was there then stays as it was.
std::optional<QString> WriteTaskFile(const QString &path, const TaskFileTask &task);
