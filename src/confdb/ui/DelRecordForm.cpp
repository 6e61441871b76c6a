#include "confdb/ui/DelRecordForm.h"

#include "confdb/RecordMessages.h"
#include "uikit/Messages.h"

TDelRecordForm::TDelRecordForm(RecordWorkspace workspace, QWidget *parent)
    : TLoadConfForm(std::move(workspace), parent)
{
    setWindowTitle(QStringLiteral("Delete a Configuration Record In Database"));
}

void TDelRecordForm::OkClick()
{
    const std::optional<QByteArray> recordName = ChosenRecord();
    if (!recordName) {
        ShowMessage(NoRecordChosenMessage());
        return;
    }
    const DeleteResult result = DeleteConfigRecords(workspace_.programFolder, database_.value_or(QString()), *recordName);
    if (const std::optional<QString> message = DeleteMessage(result, QString::fromUtf8(*recordName)))
        ShowMessage(*message);
    // Only a delete that ran can have changed the list.
    if (result.status.outcome == DbOutcome::Done || result.status.outcome == DbOutcome::StepFailed)
        RefillRecords();
}
