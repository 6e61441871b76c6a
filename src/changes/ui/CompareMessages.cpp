/*
 * Chooses the words for a failed read of a record list or a record. Cases where the comparison
 * windows need to say more are settled here; the remaining outcomes go to the shared record
 * messages.
 */
#include "changes/ui/CompareMessages.h"

#include "confdb/RecordMessages.h"

namespace {

QString WithDetail(const QString &message, const QString &detail)
{
    return detail.isEmpty() ? message : message + QLatin1Char(' ') + detail;
}

} // namespace

std::optional<QString> RecordSummariesMessage(const RecordSummariesResult &result)
{
    // A file that is no record database says nothing in the record dialogs; here the user would be left with an empty list.
    if (result.status.outcome == DbOutcome::StatementFailed)
        return WithDetail(DatabaseNotOpenedMessage(), result.status.detail);
    // Only the status matters for the message, so the list of names is passed empty.
    return RecordListMessage(RecordNamesResult{result.status, {}});
}

std::optional<QString> RecordReadMessage(const LoadResult &result, const QString &databaseName,
                                         const QString &recordName)
{
    switch (result.status.outcome) {
    case DbOutcome::Done:
        // A read can succeed and still find no record, for instance when it was deleted after
        // being listed; that gets its own message.
        if (result.record)
            return std::nullopt;
        return QStringLiteral("Configuration record ") + recordName + QStringLiteral(" is no longer in database ") +
               databaseName + QLatin1Char('!');
    case DbOutcome::StatementFailed:
        return WithDetail(DatabaseNotOpenedMessage(), result.status.detail);
    // These outcomes leave the switch and take the wording of LoadMessage.
    case DbOutcome::OpenFailed:
    case DbOutcome::StepFailed:
        break;
    }
    return LoadMessage(result, recordName);
}

QString DiffCountsText(int added, int removed)
{
    return QStringLiteral("+%1 \u2212%2").arg(added).arg(removed);
}

QString IdenticalText()
{
    return QStringLiteral("Identical (ignoring the volatile lines)");
}
