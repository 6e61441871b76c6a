#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// "[Group] Key" as a task file spells a key, "Key" outside any group.
QString TaskFileKeyName(const QString &group, const QString &key);

// The first line of an INI text that QSettings would read otherwise than a
// person wrote it, in words naming its key: a key given twice (QSettings keeps
// the last), a ";" in an unquoted value (a comment starts there), a quote
// inside an unquoted value or one never closed (it swallows the lines after
// it), a backslash that starts no escape (QSettings drops it), a line that is
// neither "[Group]" nor "Key=Value". Nothing when every line reads as written.
std::optional<QString> TaskFileSyntaxProblem(const QByteArray &text);
