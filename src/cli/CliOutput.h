#pragma once

#include <QString>
#include <QStringList>

// Outcome of a subcommand: what goes to stdout on success, or the error message.
struct CliResult {
    int status = 0;
    QString output;
    QString error;

    static CliResult success(const QString &output) { return {0, output, {}}; }
    static CliResult failure(const QString &error) { return {1, {}, error}; }
    static CliResult usage(const QString &error) { return {2, {}, error}; }
};

// Writes the result as UTF-8: output to stdout, error to stderr; returns the status.
int Emit(const CliResult &result);
