#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli search [--folder DIR] [--case-sensitive] KEYWORD DB...
CliResult RunSearchCommand(const QStringList &arguments, const QString &programFolder);
