#pragma once

#include "cli/CliOutput.h"

#include <QStringList>

// tessaly-cli analyze [--template FILE] [--ranges] CONFIG
CliResult RunAnalyzeCommand(const QStringList &arguments, const QString &programFolder);
