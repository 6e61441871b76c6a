#pragma once

#include <QByteArray>
#include <QString>

// File names from the command line are bytes, not always UTF-8 (an old
// "Z\xFCrich.txt"). A byte that is not part of valid UTF-8 is kept in the
// argument as U+DC00 plus the byte, so the file opens by its own name.
QString ArgumentText(const char *argument);
QByteArray FileNameBytes(const QString &argument);

// The name as a message shows it.
QString ShownFileName(const QString &argument);

struct InputFile {
    QByteArray bytes;
    QString problem;  // empty when the whole file was read
};

// The whole file; "-" is standard input.
InputFile ReadInputFile(const QString &path);

// Writes the whole file, made or emptied first; the problem, or empty when written.
QString WriteOutputFile(const QString &path, const QByteArray &bytes);
