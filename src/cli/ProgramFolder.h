#pragma once

#include <QString>

// Readies the program folder for a command, as the program's start does: its
// default database is made when missing, and files that others may read or
// change are named in one warning line on standard error.
void PrepareProgramFolder(const QString &folder);
