#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli diff [--folder DIR] [--context N] [--all-lines] DB RECORD [DB2] RECORD2:
// the unified diff of two stored configurations, volatile lines left out unless
// --all-lines. Status as diff's: 0 identical, 1 different, 2 trouble.
CliResult RunDiffCommand(const QStringList &arguments, const QString &programFolder);
