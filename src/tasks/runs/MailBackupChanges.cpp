/*
 * Turns the comparison of a stored backup into a report, and sends a mail only when the outcome is
 * Changed.
 */
#include "tasks/runs/MailBackupChanges.h"

#include "tasks/mail/ChangeMail.h"

#include <QDateTime>

ChangeReport MailBackupChanges(const ATTask &task, const TaskRunReport &report, const TaskRunEnvironment &env)
{
    // The run stored into this database, so its file name ends in ".db".
    const QByteArray databaseName = report.database.chopped(3);
    // Call this only when report.stored holds a value, as its row id picks the record to compare.
    const BackupChanges changes = CompareWithPreviousBackup(env.programFolder, QString::fromUtf8(databaseName),
                                                            report.stored->rowId, env.diffIgnoreFallbackFolder);
    ChangeReport result;
    result.compared = QDateTime::currentDateTime();
    result.outcome = changes.outcome;
    result.previousRecord = changes.previousRecord;
    result.added = changes.diff.added;
    result.removed = changes.diff.removed;
    result.failure = changes.failure;
    if (changes.outcome == BackupChanges::Outcome::Changed) {
        // One moment serves both the sending and the report of it, so the two can not differ.
        const QDateTime composed = QDateTime::currentDateTime();
        const TaskMailContent content =
            ChangeMailContent(task, databaseName, changes.previousRecord, report.recordName, changes.diff);
        result.mail = MailAttempt{composed, SendTaskMail(task, content, composed, env.smtpLimits)};
    }
    return result;
}
