#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli import-devices [--folder DIR] [--replace] INVENTORY.csv TEMPLATE.task
CliResult RunImportDevicesCommand(const QStringList &arguments, const QString &programFolder);
