#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Decodes a text file's bytes: a UTF-8 or UTF-16 byte-order mark selects that
// encoding; otherwise UTF-8, or Latin-1 for older 8-bit files that are not UTF-8.
QString DecodeText(const QByteArray &bytes);

// Reads and decodes a whole text file; throws AnalysisError naming the file and
// the system's reason when it cannot be read.
QString ReadTextFile(const QString &path);

// CR LF and lone CR become LF, so that every line break is one character.
QString NormalizeLineEnds(const QString &text);

// Lines separated by CR LF, LF or CR; a final line break ends the last line
// rather than starting an empty one.
QStringList SplitTextLines(const QString &text);
