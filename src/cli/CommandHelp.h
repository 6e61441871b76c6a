#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The help texts of tessaly-cli: one for the program, one per command.

// "tessaly-cli --help": what the program does and every command's synopsis.
QString ProgramHelp();

// The usage lines alone, for a missing or unknown command.
QString ProgramUsage();

// "tessaly-cli COMMAND --help": synopsis, arguments, output, exit statuses and
// an example; none for a name that is no command.
std::optional<QString> CommandHelp(const QString &command);

// A command's message for arguments it cannot take: what it could not use,
// its synopsis and where to read more.
QString UsageError(const QString &command, const QString &problem = {});

// Whether the arguments ask for help: "--help" before any "--".
bool AsksForHelp(const QStringList &arguments);
