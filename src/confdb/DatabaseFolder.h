#pragma once

#include <QString>
#include <QStringList>

// The default database, read through ConfigRecord; every other name is a backup database.
inline constexpr QLatin1String DefaultDatabaseName("ConfDB");

// Program folder + "/ConfDB".
QString ConfigDbFolder(const QString &programFolder);

// Program folder + "/ConfDB/" + name + ".db".
QString ConfigDbPath(const QString &programFolder, const QString &databaseName);

// Whether the name stays inside the database folder once it becomes a path: no
// separator and no NUL. Names from ListConfigDatabases always are.
bool IsDatabaseName(const QString &databaseName);
// Why such a name was opened nowhere.
QString NotADatabaseNameText(const QString &databaseName);

// The entries of the database folder matching "*.db" (files of any kind and
// folders), in the order the directory yields them, each cut before its first ".".
QStringList ListConfigDatabases(const QString &programFolder);
