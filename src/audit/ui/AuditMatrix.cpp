/*
 * Fills a table with an audit's counts, coloured by whether each expectation is met. showResult
 * keeps its own copies of the records in shown order and of the names of the rules that have a
 * column; recordAt and ruleAt look cells up in these, so they work after the caller's result is
 * gone. Rows and columns must therefore keep the order they were filled in.
 */
#include "audit/ui/AuditMatrix.h"

#include "audit/AuditReport.h"

#include <QHeaderView>

namespace {

// Database, record, not met; the rules' columns follow.
constexpr int LeadingColumns = 3;

QTableWidgetItem *Cell(const QString &text, const std::optional<QColor> &background = std::nullopt)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (background)
        cell->setBackground(*background);
    return cell;
}

} // namespace

const QColor AuditMatrix::MetColor(0xb7, 0xe4, 0xb7);
const QColor AuditMatrix::UnmetColor(0xf2, 0xa7, 0xa7);

AuditMatrix::AuditMatrix(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("AuditMatrix"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

void AuditMatrix::showResult(const AuditResult &result)
{
    clear();
    rows_.clear();
    rules_.clear();
    // Maps a rule column to its rule's place in the template. If only the second and fourth of
    // four rules have expectations, this holds 1 and 3, shown in table columns 3 and 4.
    std::vector<std::size_t> ruleIndexes;
    QStringList headers{tr("Database"), tr("Record"), tr("Not met")};
    for (std::size_t k = 0; k < result.audited.rules.size(); ++k) {
        const AuditRule &rule = result.audited.rules[k];
        if (!rule.expectation)
            continue;
        ruleIndexes.push_back(k);
        rules_.push_back(rule.name);
        // The line break puts the expectation under the rule's name, as in "name" above ">= 1".
        headers << rule.name + QLatin1Char('\n') + rule.expectation->text();
    }
    for (const AuditedRecord *record : FailingFirst(result))
        rows_.push_back(*record);

    setColumnCount(headers.size());
    setHorizontalHeaderLabels(headers);
    setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const AuditedRecord &record = rows_[row];
        // Id 0 marks a database whose records could not be listed, so there is no record to name.
        const QString name = record.id > 0 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(record.name)).arg(record.id)
                                           : QString();
        setItem(row, 0, Cell(record.database));
        setItem(row, 1, Cell(name));
        if (record.failed()) {
            // Without rule columns there is nothing to span, so the error goes into the "Not met"
            // cell.
            if (rules_.empty()) {
                setItem(row, 2, Cell(tr("failed: %1").arg(record.failure), UnmetColor));
            } else {
                setItem(row, 2, Cell(tr("failed"), UnmetColor));
                setItem(row, LeadingColumns, Cell(tr("failed: %1").arg(record.failure), UnmetColor));
                // The error takes one cell stretched over all rule columns; a failed record has no
                // counts to put there.
                setSpan(row, LeadingColumns, 1, static_cast<int>(rules_.size()));
            }
            continue;
        }
        setItem(row, 2, Cell(QString::number(record.unmet), record.unmet > 0 ? UnmetColor : MetColor));
        for (std::size_t c = 0; c < ruleIndexes.size(); ++c) {
            const std::size_t k = ruleIndexes[c];
            // counts holds every rule of the template, with or without an expectation, so it is
            // indexed by k and not by the column c.
            const int32_t count = record.counts[k];
            const bool met = result.audited.rules[k].expectation->metBy(count);
            setItem(row, LeadingColumns + static_cast<int>(c), Cell(QString::number(count), met ? MetColor : UnmetColor));
        }
    }
    resizeColumnsToContents();
}

const AuditedRecord &AuditMatrix::recordAt(int row) const
{
    return rows_.at(static_cast<std::size_t>(row));
}

std::optional<QString> AuditMatrix::ruleAt(int column) const
{
    // With two rule columns, 3 and 4 give rules 0 and 1, while 2 and 5 give nothing.
    if (column < LeadingColumns || column - LeadingColumns >= static_cast<int>(rules_.size()))
        return std::nullopt;
    return rules_[static_cast<std::size_t>(column - LeadingColumns)];
}
