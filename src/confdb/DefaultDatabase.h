#pragma once

#include <QString>

enum class DefaultDatabaseState { AlreadyPresent, Created, CreationFailed };

struct DefaultDatabaseResult {
    DefaultDatabaseState state = DefaultDatabaseState::AlreadyPresent;
    QString detail;  // why the creation failed
};

// Start-up of a fresh install: creates the folder ConfDB and ConfDB.db with its
// ConfigRecord table when they are missing. An existing ConfDB.db, whatever it
// holds, is never touched.
DefaultDatabaseResult EnsureDefaultDatabase(const QString &programFolder);
