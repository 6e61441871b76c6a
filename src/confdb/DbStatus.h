#pragma once

#include <QString>

// How one database operation ended. The two failures before the statement runs
// leave every file as it was; a database that is not there is not made.
enum class DbOutcome {
    Done,             // the statement ran to its end
    OpenFailed,       // no such database, it could not be opened, or the name names no file of the folder
    StatementFailed,  // the statement could not be prepared or a parameter bound: no table, not a database
    StepFailed,       // the statement started and failed: locked past the busy timeout, disk full, damaged file
};

struct DbStatus {
    DbOutcome outcome = DbOutcome::Done;
    QString detail;  // SQLite's own words when the outcome is a failure

    bool done() const { return outcome == DbOutcome::Done; }
};
