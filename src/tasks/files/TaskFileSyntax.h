#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// "[Group] Key" as a task file spells a key, "Key" outside any group.
QString TaskFileKeyName(const QString &group, const QString &key);

// A key as QSettings names it, as a person wrote it: "Dialogue/3/Send" is
// "[Dialogue] 3\Send".
QString SettingsKeyName(const QString &key);

// `value` as the text after "Key=" that QSettings reads back unchanged.
// Quotes keep commas (a list otherwise), ";" (a comment otherwise) and blanks
// at either end (trimmed otherwise); a leading "@" is doubled, or a value
// like "@Invalid()" would be read as a type. A control character is a \x
// escape, and a hex digit after one is escaped too: QSettings reads hex
// digits as long as they come.
QByteArray TaskFileValue(const QString &value);

// The first line of an INI text that QSettings would read otherwise than a
// person wrote it, in words naming its key: a key given twice (QSettings keeps
// the last), a ";" in an unquoted value (a comment starts there), a quote
// inside an unquoted value or one never closed (it swallows the lines after
// it), a backslash that starts no escape (QSettings drops it), a line that is
// neither "[Group]" nor "Key=Value". Nothing when every line reads as written.
std::optional<QString> TaskFileSyntaxProblem(const QByteArray &text);
