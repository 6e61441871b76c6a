#pragma once

#include <QString>

#include <optional>

enum class BackupDatabaseOutcome {
    Created,
    OpenFailed,   // the wizard's "Database can not be created!"
    TableFailed,  // the wizard's "Data table can not be created!", also when BackupData already exists
};

struct BackupDatabaseResult {
    BackupDatabaseOutcome outcome = BackupDatabaseOutcome::Created;
    QString detail;  // SQLite's own words for a failure
};

// Creates the named database of the folder with its BackupData table, as
// the wizard does for a new task; completes a file without the table.
BackupDatabaseResult CreateBackupDatabase(const QString &programFolder, const QString &databaseName);

// A task's database with its BackupData table, made when either is missing, as
// the wizard makes it: a task file may name one that is not there yet. Safe
// with any number of processes at once. Nothing, or why it could not be made.
std::optional<QString> EnsureBackupDatabase(const QString &programFolder, const QString &databaseName);
