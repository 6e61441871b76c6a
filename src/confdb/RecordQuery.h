#pragma once

#include "DbStatus.h"
#include "RecordOperations.h"
#include "SqliteHandles.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One statement on an existing database of the folder ConfDB: the name check,
// the open without create and the prepare (and the bind of the one key, when
// given) that every record read and delete begins with, each failure as the
// DbStatus the operations report. The statement is finalized before the
// connection closes.
class RecordQuery {
public:
    RecordQuery(const QString &programFolder, const QString &databaseName, const char *sql,
                const std::optional<QByteArray> &key = std::nullopt);

    // Done when the statement is ready to step.
    const DbStatus &status() const { return status_; }
    DbStatement &statement() { return *statement_; }
    DbConnection &connection() { return *connection_; }
    // The failure that ended a step, finalizing the statement.
    DbStatus stepFailure() { return {DbOutcome::StepFailed, statement_->failureText()}; }

private:
    DbStatus status_;
    std::optional<DbConnection> connection_;
    std::optional<DbStatement> statement_;
};

// The first row the select `sql` gives for the key: the record's text and picture.
LoadResult LoadFirstRecord(const QString &programFolder, const QString &databaseName, const char *sql,
                           const QByteArray &key);
