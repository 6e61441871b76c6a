/*
 * Builds error sentences for the command line from a database or record name and, where there is
 * one, a detail or an id.
 */
#include "cli/CliMessages.h"

// Joined with + and not through numbered placeholders, so a name holding "%1" stays as it is.
QString UnusableDatabaseMessage(const QString &databaseName, const QString &detail)
{
    return QStringLiteral("Configuration database ") + databaseName + QStringLiteral(" can not be used! ") + detail;
}

QString MissingRecordMessage(const QString &databaseName, const QString &recordName)
{
    return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" is not in database ") +
           databaseName + QLatin1Char('!');
}

QString RecordExistsMessage(const QString &recordName, qint64 id)
{
    return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" already exists in database ConfDB (id ") +
           QString::number(id) + QStringLiteral(")! Nothing was saved; --replace replaces it.");
}
