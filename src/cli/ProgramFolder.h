#pragma once

#include <QString>

// Readies the program folder for a command, as the program's start does: its
// default database is made when missing (a failure is said on standard
// error), and files that others may read or
// change are named in one warning line on standard error.
void PrepareProgramFolder(const QString &folder);
