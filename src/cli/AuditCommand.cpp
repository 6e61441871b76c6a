/*
 * Carries out the audit subcommand: it checks the arguments and the program folder, reads the
 * template, has RunAudit judge the records, and writes the outcome as tab-separated rows, CSV or
 * an HTML file. Status 1 is an answer here (not all is met), so whatever keeps the audit from
 * running returns status 2 through CliResult::usage or CliResult::trouble. The message for
 * standard error joins a warning about the template with a summary of the result.
 */
#include "cli/AuditCommand.h"

#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextFile.h"
#include "audit/AuditReport.h"
#include "audit/FleetAudit.h"
#include "cli/CommandHelp.h"
#include "cli/InputFiles.h"
#include "cli/RecordArguments.h"
#include "cli/RecordCommands.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString Command = QStringLiteral("audit");

// Each field is escaped before the join, so the only TABs left in a row are the separators. There
// is no header row.
QByteArray TabSeparated(const AuditResult &result)
{
    QByteArray output;
    for (const AuditRow &row : AuditRows(result)) {
        QStringList fields;
        for (const QString &field : row)
            fields << ListField(field);
        output += fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    return output;
}

// What went wrong, one line, or empty when every expectation was met.
QString Summary(const AuditResult &result)
{
    // Both parts can apply, as in "2 of 10 records miss an expectation; 1 could not be read".
    QStringList parts;
    if (result.unmetCount() > 0)
        parts << QStringLiteral("%1 of %2 records miss an expectation").arg(result.unmetCount()).arg(result.records.size());
    if (result.failedCount() > 0)
        parts << QStringLiteral("%1 could not be read").arg(result.failedCount());
    return parts.join(QStringLiteral("; "));
}

// Throws AnalysisError when the file cannot be read, which the caller turns into status 2.
AuditTemplate ReadTemplate(const QString &path)
{
    const InputFile file = ReadInputFile(path);
    if (!file.problem.isEmpty())
        throw AnalysisError(file.problem);
    // Reports name the template by its file name alone: where it lay is nobody's business.
    const QString name = path == QLatin1String("-") ? QStringLiteral("standard input")
                                                     : ShownFileName(QFileInfo(path).fileName());
    return ReadAuditTemplate(name, DecodeText(file.bytes));
}

} // namespace

CliResult RunAuditCommand(const QStringList &arguments, const QString &programFolder)
{
    const auto parsed = ParseRecordArguments(
        arguments, programFolder,
        {QStringLiteral("--template"), QStringLiteral("--all-records"), QStringLiteral("--csv"), QStringLiteral("--html")});
    if (!parsed)
        return CliResult::usage(UsageError(Command, parsed.problem()));
    // Each of the two picks the form of the report, and only one report is written.
    if (parsed->csv && !parsed->html.isEmpty())
        return CliResult::usage(UsageError(Command, QStringLiteral("--csv and --html cannot be given together")));
    // The audit only reads: a missing program folder or database is never made.
    if (!QFileInfo(parsed->folder).isDir())
        return CliResult::usage(NoProgramFolderMessage(parsed->folder));
    const QString templatePath =
        parsed->templatePath.isEmpty() ? DefaultScriptPath(parsed->folder) : parsed->templatePath;
    // Declared ahead of the try because the report and the message are made after it.
    AuditResult result;
    QString warning;
    try {
        const AuditTemplate audited = ReadTemplate(templatePath);
        if (audited.rules.empty())
            return CliResult::trouble(
                QStringLiteral("Template \"%1\" yields no rule: it needs a line \"[START]\" and rules after it "
                               "(\"[IF KEYWORD = ...]\").")
                    .arg(ShownFileName(templatePath)));
        // Only a warning: the audit goes on and lists the counts.
        if (audited.expectationCount() == 0)
            warning = QStringLiteral("warning: template \"%1\" has no EXPECT line: counts are listed, nothing is "
                                     "judged.")
                          .arg(ShownFileName(templatePath));
        AuditRequest request;
        request.programFolder = parsed->folder;
        request.databases = parsed->positionals;
        request.allRecords = parsed->allRecords;
        // Inside the try, so an AnalysisError from the audit itself also ends with status 2 and
        // not 1.
        result = RunAudit(request, audited);
    } catch (const AnalysisError &e) {
        return CliResult::trouble(e.message());
    }

    const QString summary = Summary(result);
    // Emit puts the prefix before the message once, so the second line has to bring its own when
    // warning and summary both go out.
    const QString message = warning.isEmpty() ? summary
                            : summary.isEmpty() ? warning
                                                : warning + QLatin1Char('\n') + QLatin1String(MessagePrefix) + summary;
    const int status = result.allMet() ? 0 : 1;
    if (!parsed->html.isEmpty()) {
        // With --html standard output stays empty. A report that cannot be written replaces status
        // and summary alike, as the verdicts reached no one.
        if (const QString problem = WriteOutputFile(parsed->html, AuditHtml(result)); !problem.isEmpty())
            return CliResult::trouble(problem);
        return {status, {}, message};
    }
    return {status, parsed->csv ? AuditCsv(result) : TabSeparated(result), message};
}
