#pragma once

#include "audit/FleetAudit.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// One row per record and rule: database, record, rule, count, expectation,
// verdict ("met", "not met", or empty for a rule without expectation). A
// record that could not be read is one row with empty rule, count and
// expectation, and the verdict "failed: " and the reason.
using AuditRow = std::array<QString, 6>;
std::vector<AuditRow> AuditRows(const AuditResult &result);

// The rows as CSV (RFC 4180, CRLF line ends) under a header row.
QByteArray AuditCsv(const AuditResult &result);

// The records in report order: those that failed or miss an expectation
// first, each group in the audit's order.
std::vector<const AuditedRecord *> FailingFirst(const AuditResult &result);

// A self-contained HTML page (UTF-8, inline style, no script): a matrix with
// one row per record, failing rows first, and one column per rule with an
// expectation, each cell green or red with the count; the template's name and
// the audit's moment in the title. Prints in its colours.
QByteArray AuditHtml(const AuditResult &result);
