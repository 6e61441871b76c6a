#pragma once

#include "analysis/AnalysisEngine.h"
#include "audit/AuditTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// What to audit: the databases of a program folder's ConfDB, with a template.
struct AuditRequest {
    QString programFolder;
    QStringList databases;  // empty: every database of the folder
    bool allRecords = false;  // every record rather than the latest (highest id) of each database
    int workers = 0;          // 0: one per processor core
    // EveryLine: the engine without its one-pass prefilter, to measure what the prefilter gains.
    LineSelection selection = LineSelection::Prefiltered;
};

// One record's outcome. A record that could not be read has a failure and no
// counts; so has a database whose records could not be listed (id 0).
struct AuditedRecord {
    QString database;
    qint64 id = 0;
    QByteArray name;
    QString failure;              // SQLite's or the analysis's words
    std::vector<int32_t> counts;  // per rule of the template, in its order
    int unmet = 0;                // expectations not met

    bool failed() const { return !failure.isEmpty(); }
    bool passed() const { return !failed() && unmet == 0; }
};

struct AuditResult {
    AuditTemplate audited;
    QDateTime moment;                    // when the audit started, local time
    std::vector<AuditedRecord> records;  // by database as listed or given, then by id
    bool cancelled = false;              // records not reached are left out

    int failedCount() const;
    int unmetCount() const;  // records with an expectation not met
    // Every expectation of every record met, nothing failed, nothing left out.
    bool allMet() const;
};

// Called from the workers, one call at a time, after each record: records
// done and records in all.
using AuditProgress = std::function<void(int done, int total)>;

// Runs the template's rules on the chosen records with the analysis engine,
// one record per worker, holding only the records being analysed. Databases
// are opened read-only and never made. `cancel` set stops the workers after
// their current record. Throws AnalysisError when the template's rules cannot
// be read (a bad colour, an invalid expression).
AuditResult RunAudit(const AuditRequest &request, const AuditTemplate &audited, const AuditProgress &progress = {},
                     const std::atomic<bool> *cancel = nullptr);
