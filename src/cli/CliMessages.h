#pragma once

#include <QString>

// The command line's own messages where a dialog would stay silent or need not
// name the database.

// "Configuration database DB can not be used! DETAIL"
QString UnusableDatabaseMessage(const QString &databaseName, const QString &detail);

// "Configuration record RECORD is not in database DB!"
QString MissingRecordMessage(const QString &databaseName, const QString &recordName);

// "Configuration record RECORD already exists in database ConfDB (id N)! Nothing
// was saved; --replace replaces it."
QString RecordExistsMessage(const QString &recordName, qint64 id);
