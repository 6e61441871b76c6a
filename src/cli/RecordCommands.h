#pragma once

#include "cli/RawOutput.h"

#include <QString>
#include <QStringList>

// The record subcommands; each works on programFolder's ConfDB unless --folder names another.

// tessaly-cli databases
RawCliResult RunDatabasesCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli records DB
RawCliResult RunRecordsCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli show DB RECORD [--picture FILE]
RawCliResult RunShowCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli save NAME CONFIG [--picture FILE]
RawCliResult RunSaveCommand(const QStringList &arguments, const QString &programFolder);
// tessaly-cli delete DB RECORD
RawCliResult RunDeleteCommand(const QStringList &arguments, const QString &programFolder);
