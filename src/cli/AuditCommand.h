#pragma once

#include "cli/CliOutput.h"

#include <QStringList>

// tessaly-cli audit [--folder DIR] [--template FILE] [--all-records] [--csv | --html FILE] [DB...]
CliResult RunAuditCommand(const QStringList &arguments, const QString &programFolder);
