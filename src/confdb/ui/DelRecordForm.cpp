/*
 * Turns the Ok of the load dialog into a delete. The chosen row gives the id, a shared name brings
 * up a question first, and after the delete the list is read again from the database, so that it
 * shows what is really left.
 */
#include "confdb/ui/DelRecordForm.h"

#include "confdb/RecordMessages.h"
#include "confdb/RecordSummaries.h"
#include "uikit/Messages.h"

TDelRecordForm::TDelRecordForm(RecordWorkspace workspace, QWidget *parent)
    : TLoadConfForm(std::move(workspace), parent)
{
    setWindowTitle(QStringLiteral("Delete a Configuration Record In Database"));
}

void TDelRecordForm::OkClick()
{
    const std::optional<ListedRecord> record = ChosenRecord();
    if (!record) {
        ShowMessage(NoRecordChosenMessage());
        return;
    }
    if (record->sharing > 1) {
        const QString question = DeleteSharedNameQuestion(QString::fromUtf8(record->name), record->sharing, record->entry);
        // The answer is the button's position from 0, so only 1, Delete, goes on.
        if (AskQuestion(question, {QStringLiteral("&Cancel"), QStringLiteral("&Delete")}) != 1)
            return;
    }
    // Deleting by id leaves the other records of the same name in place.
    const DeleteResult result = DeleteConfigRecordById(workspace_.programFolder, database_.value_or(QString()), record->id);
    if (const std::optional<QString> message = DeleteMessage(result, record->entry))
        ShowMessage(*message);
    // Only a delete that ran can have changed the list.
    if (result.status.outcome == DbOutcome::Done || result.status.outcome == DbOutcome::StepFailed)
        RefillRecords();
}
