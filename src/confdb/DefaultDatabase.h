#pragma once

#include <QString>

enum class DefaultDatabaseState { AlreadyPresent, Created, CreationFailed };

struct DefaultDatabaseResult {
    DefaultDatabaseState state = DefaultDatabaseState::AlreadyPresent;
    QString detail;  // why the creation failed
};

// The default database ready for records: creates the folder ConfDB and
// ConfDB.db with its ConfigRecord table when they are missing (at start-up,
// and before every save), and adds the table to a ConfDB.db without it (an
// empty file left by a crash or a full disk). A database with the table is
// never touched, nor a file that is no database (CreationFailed says so).
// Safe with any number of processes at once.
DefaultDatabaseResult EnsureDefaultDatabase(const QString &programFolder);
