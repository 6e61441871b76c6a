#pragma once

#include <QByteArray>
#include <QString>

// Outcome of a subcommand: bytes for stdout (UTF-8 text, or stored bytes unchanged)
// and a message for stderr whenever there is one, also beside output (a cut or
// stopped search).
struct CliResult {
    int status = 0;
    QByteArray output;
    QString error;

    static CliResult success(const QByteArray &output) { return {0, output, {}}; }
    static CliResult failure(const QString &error) { return {1, {}, error}; }
    static CliResult usage(const QString &error) { return {2, {}, error}; }
    // Status 2 beyond usage errors, for a command whose status 1 is an answer (diff: "they differ").
    static CliResult trouble(const QString &error) { return {2, {}, error}; }
};

// Every message on standard error starts with it, so a script's log tells whose it is.
inline constexpr char MessagePrefix[] = "tessaly-cli: ";

// A name or text as one field of a line of output: a backslash, TAB, CR and
// LF are written as \\, \t, \r and \n, every other control character as \xHH,
// so no value can add a column or a row, or move a terminal's cursor.
QString ListField(const QString &value);

// Standard streams closed by the caller are held open on /dev/null for reading,
// so no file the command opens takes their place and writes to them still fail.
void GuardStandardStreams();

// Writes the output to stdout and the message (UTF-8, prefixed, one line end)
// to stderr; returns the status, or 2 when stdout could not take the output
// (said on stderr). A closed pipe ends the program by SIGPIPE, as for any filter.
int Emit(const CliResult &result);
