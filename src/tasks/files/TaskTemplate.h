#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>

// A template task file: a task file whose values may use placeholders,
// ${Name}, ${Address}, ${User}, ${Password} and ${Enable}, filled from one
// row of an inventory each time.

// The names a placeholder may have, as the inventory's columns are named.
const QStringList &PlaceholderNames();

struct TaskTemplate {
    // QSettings' keys ("Task/Target", "Dialogue/2/Send") and their values as
    // written; a template without a Target has Target=${Address}.
    QMap<QString, QString> values;
    // The placeholders any value uses, by name, and the key that uses each first.
    QHash<QString, QString> placeholders;
};

// The template, or what is wrong with it, each naming its key: a line
// QSettings would read otherwise than written, a key no task file has, an
// unquoted comma, a placeholder that is none of the names or never closed,
// a Target that names no placeholder (every device would get one target).
std::variant<TaskTemplate, QStringList> ReadTaskTemplate(const QString &path);

// The template's values with each placeholder replaced by the cell of its
// name, once: a cell holding "${...}" stays as it is.
QMap<QString, QString> FillTemplate(const TaskTemplate &taskTemplate, const QHash<QString, QString> &cells);

// Values by QSettings' keys as the text of a task file, the groups in the
// order the file reader's manual gives them, the dialogue's lines in order.
QByteArray TaskFileTextOf(const QMap<QString, QString> &values);
