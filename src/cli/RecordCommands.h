#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// The record subcommands; each works on programFolder's ConfDB unless --folder names another.

// "DIR: no such program folder"
QString NoProgramFolderMessage(const QString &folder);

// tessaly-cli databases
CliResult RunDatabasesCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli records [--long] DB
CliResult RunRecordsCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli show DB RECORD [--picture FILE]
CliResult RunShowCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli save NAME CONFIG [--picture FILE] [--replace]
CliResult RunSaveCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli delete DB RECORD
CliResult RunDeleteCommand(const QStringList &arguments, const QString &programFolder);
