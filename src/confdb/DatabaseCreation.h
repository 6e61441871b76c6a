#pragma once

#include <QString>

// How a database came to hold its table, or why it does not.
enum class TableCreation {
    Present,      // the file was there with the table
    Completed,    // the file was there without it (empty, or left by a crash): the table was added
    Created,      // the file was made, table and all
    OpenFailed,   // no file could be made, or the one there is no database
    TableFailed,  // the file is a database, but the table could not be added
};

struct TableCreationResult {
    TableCreation outcome = TableCreation::Present;
    QString detail;  // the system's or SQLite's words for a failure

    bool ready() const { return outcome != TableCreation::OpenFailed && outcome != TableCreation::TableFailed; }
};

// Makes sure the database at `path` holds `table`, making the file with
// `createSql` when it is missing. Safe against any number of processes doing
// the same at once and against a full disk: a new database is built under a
// name of its own and linked into place complete, or not at all; an existing
// file without the table gets it under the write lock, so two makers never
// both create it. The folder must exist.
TableCreationResult EnsureDatabaseTable(const QString &path, const char *table, const char *createSql);
