#pragma once

#include "audit/FleetAudit.h"

#include <QColor>
#include <QTableWidget>

#include <cstddef>
#include <optional>
#include <vector>

// The audit's matrix: one row per record, failing rows first, one column per
// rule with an expectation; a cell shows the count, green when met, red when
// not; an unreadable record's row shows its error across the rule columns.
class AuditMatrix : public QTableWidget {
    Q_OBJECT
public:
    explicit AuditMatrix(QWidget *parent = nullptr);

    static const QColor MetColor;
    static const QColor UnmetColor;

    void showResult(const AuditResult &result);

    // The record of a row and the rule of a column, as shown.
    const AuditedRecord &recordAt(int row) const;
    // Empty for the columns before the rules'.
    std::optional<QString> ruleAt(int column) const;

private:
    std::vector<AuditedRecord> rows_;
    std::vector<QString> rules_;
};
