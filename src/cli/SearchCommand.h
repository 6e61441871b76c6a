#pragma once

#include "cli/RawOutput.h"

#include <QString>
#include <QStringList>

// tessaly-cli search [--folder DIR] [--case-sensitive] KEYWORD DB...
RawCliResult RunSearchCommand(const QStringList &arguments, const QString &programFolder);
