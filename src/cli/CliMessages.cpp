#include "cli/CliMessages.h"

QString UnusableDatabaseMessage(const QString &databaseName, const QString &detail)
{
    return QStringLiteral("Configuration database ") + databaseName + QStringLiteral(" can not be used! ") + detail;
}

QString MissingRecordMessage(const QString &databaseName, const QString &recordName)
{
    return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" is not in database ") +
           databaseName + QLatin1Char('!');
}
