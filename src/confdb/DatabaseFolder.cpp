/*
 * Turns a program folder and a bare database name into a path, and lists the folder's databases
 * back as bare names, so "R1" becomes ".../ConfDB/R1.db". The path functions do no checking: a
 * name from outside has to pass IsDatabaseName first.
 */
#include "confdb/DatabaseFolder.h"

#include <QDir>

QString ConfigDbFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("/ConfDB");
}

QString ConfigDbPath(const QString &programFolder, const QString &databaseName)
{
    return ConfigDbFolder(programFolder) + QLatin1Char('/') + databaseName + QStringLiteral(".db");
}

bool IsDatabaseName(const QString &databaseName)
{
    return !databaseName.contains(QLatin1Char('/')) && !databaseName.contains(QChar(u'\0'));
}

QString NotADatabaseNameText(const QString &databaseName)
{
    return QLatin1Char('"') + databaseName + QStringLiteral("\" is not a database name of the folder");
}

QStringList ListConfigDatabases(const QString &programFolder)
{
    const QDir folder(ConfigDbFolder(programFolder));
    // The match is case sensitive because ConfigDbPath appends a lower-case ".db": "R1.DB" is not
    // listed.
    const QStringList entries =
        folder.entryList({QStringLiteral("*.db")},
                         QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive,
                         QDir::Unsorted);
    QStringList names;
    names.reserve(entries.size());
    for (const QString &entry : entries)
        names.append(entry.left(entry.indexOf(QLatin1Char('.'))));
    return names;
}
