/*
 * Turns an audit's result into a CSV table and an HTML page. The CSV is made from AuditRows, which
 * flattens the result to one row per record and rule; the page is built straight from the records,
 * in the order FailingFirst gives. Both rely on count k of a record belonging to rule k of the
 * template. Names, rule texts and failure reasons pass through CsvField or Escaped before they are
 * written.
 */
#include "audit/AuditReport.h"

#include <QStringList>

namespace {

QString RecordName(const AuditedRecord &record)
{
    return QString::fromUtf8(record.name);
}

// A value with a comma, a quote or a line break is put in quotes and its own quotes are doubled:
// a"b,c becomes "a""b,c". Other values stay as they are.
QString CsvField(const QString &value)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : value) {
        if (special.contains(c))
            return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
    }
    return value;
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString Moment(const AuditResult &result)
{
    return result.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// When printed, the table head repeats on each page, a row is kept on one page where possible, and
// the cell colours are not dropped.
const char *const Style =
    "body{font-family:sans-serif;margin:1em}"
    "table{border-collapse:collapse}"
    "th,td{border:1px solid #888;padding:2px 6px}"
    "th{background:#eee;vertical-align:bottom}"
    "td.count{text-align:right}"
    "td.met{background:#b7e4b7}"
    "td.unmet{background:#f2a7a7;font-weight:bold}"
    "td.failed{background:#f2a7a7}"
    "tr{page-break-inside:avoid}"
    "thead{display:table-header-group}"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}";

} // namespace

std::vector<AuditRow> AuditRows(const AuditResult &result)
{
    std::vector<AuditRow> rows;
    for (const AuditedRecord &record : result.records) {
        if (record.failed()) {
            rows.push_back({record.database, RecordName(record), {}, {}, {},
                            QStringLiteral("failed: ") + record.failure});
            continue;
        }
        // Stops at the shorter of the two lists, so a record with two counts under three rules
        // gives two rows.
        for (std::size_t k = 0; k < result.audited.rules.size() && k < record.counts.size(); ++k) {
            const AuditRule &rule = result.audited.rules[k];
            const int32_t count = record.counts[k];
            QString expectation, verdict;
            // Without an expectation both texts stay empty, but the count is still listed.
            if (rule.expectation) {
                expectation = rule.expectation->text();
                verdict = rule.expectation->metBy(count) ? QStringLiteral("met") : QStringLiteral("not met");
            }
            rows.push_back({record.database, RecordName(record), rule.name, QString::number(count), expectation,
                            verdict});
        }
    }
    return rows;
}

QByteArray AuditCsv(const AuditResult &result)
{
    QString csv = QStringLiteral("database,record,rule,count,expectation,verdict\r\n");
    for (const AuditRow &row : AuditRows(result)) {
        QStringList fields;
        for (const QString &field : row)
            fields << CsvField(field);
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

// Two passes keep the audit's order within each group: with B and D not passed, A, B, C, D become
// B, D, A, C. The pointers lead into result.records, so they hold only while result lives and its
// records are not changed.
std::vector<const AuditedRecord *> FailingFirst(const AuditResult &result)
{
    std::vector<const AuditedRecord *> ordered;
    for (const AuditedRecord &record : result.records) {
        if (!record.passed())
            ordered.push_back(&record);
    }
    for (const AuditedRecord &record : result.records) {
        if (record.passed())
            ordered.push_back(&record);
    }
    return ordered;
}

QByteArray AuditHtml(const AuditResult &result)
{
    const QString title = QStringLiteral("Audit with %1, %2").arg(result.audited.name, Moment(result));
    // Keeps rule indices instead of rules, because the same index picks the count in each record:
    // expectations on rules 0 and 2 give the columns 0 and 2.
    std::vector<std::size_t> columns;
    for (std::size_t k = 0; k < result.audited.rules.size(); ++k) {
        if (result.audited.rules[k].expectation)
            columns.push_back(k);
    }

    // Title and style go in with one arg call, so a "%2" in the template's name stays text and is
    // not replaced.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                                  "<style>%2</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(Escaped(title), QLatin1String(Style));
    html += QStringLiteral("<p>Records audited: %1; with an expectation not met: %2; unreadable: %3.%4</p>\n")
                .arg(result.records.size())
                .arg(result.unmetCount())
                .arg(result.failedCount())
                .arg(result.cancelled ? QStringLiteral(" The audit was cancelled before its end.") : QString());
    html += QStringLiteral("<table>\n<thead>\n<tr><th>Database</th><th>Record</th><th>Id</th><th>Not met</th>");
    for (const std::size_t k : columns) {
        const AuditRule &rule = result.audited.rules[k];
        html += QStringLiteral("<th>%1<br/>%2</th>").arg(Escaped(rule.name), Escaped(rule.expectation->text()));
    }
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const AuditedRecord *record : FailingFirst(result)) {
        // An id of zero or below leaves its cell empty.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"count\">%3</td>")
                    .arg(Escaped(record->database), Escaped(RecordName(*record)),
                         record->id > 0 ? QString::number(record->id) : QString());
        if (record->failed()) {
            // The failure cell covers the "Not met" cell and all rule columns: with two columns it
            // spans three, so the row stays as wide as the head.
            html += QStringLiteral("<td class=\"failed\" colspan=\"%1\">failed: %2</td></tr>\n")
                        .arg(columns.size() + 1)
                        .arg(Escaped(record->failure));
            continue;
        }
        html += QStringLiteral("<td class=\"count %1\">%2</td>")
                    .arg(record->unmet > 0 ? QStringLiteral("unmet") : QStringLiteral("met"))
                    .arg(record->unmet);
        for (const std::size_t k : columns) {
            // A record that has not failed must carry a count for each rule shown as a column.
            const int32_t count = record->counts[k];
            const bool met = result.audited.rules[k].expectation->metBy(count);
            html += QStringLiteral("<td class=\"count %1\">%2</td>")
                        .arg(met ? QStringLiteral("met") : QStringLiteral("unmet"))
                        .arg(count);
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return html.toUtf8();
}
