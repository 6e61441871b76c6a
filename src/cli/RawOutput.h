#pragma once

#include <QByteArray>
#include <QString>

// Outcome of a record subcommand: stored bytes go to stdout unchanged, and a
// message to stderr whenever there is one, also beside output (a cut or stopped search).
struct RawCliResult {
    int status = 0;
    QByteArray output;
    QString error;

    static RawCliResult success(const QByteArray &output) { return {0, output, {}}; }
    static RawCliResult failure(const QString &error) { return {1, {}, error}; }
    static RawCliResult usage(const QString &error) { return {2, {}, error}; }
};

// Writes output to stdout and the message (UTF-8, one line end) to stderr; returns the status.
int EmitRaw(const RawCliResult &result);
