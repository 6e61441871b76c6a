/*
 * Brings a stored record into the main window. LoadRecordIntoWorkspace empties the pane, runs the
 * caller's lookup, and on a lookup that ran closes the dialog before ShowStoredRecord sets text
 * and picture. Messages come last, over the final state.
 */
#include "confdb/ui/RecordLoad.h"

#include "confdb/RecordMessages.h"
#include "confdb/ScratchPicture.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/topology/TopologyView.h"

#include <QDialog>

namespace {

// A failed step counts as run: the statement was ready and only reading the row went wrong.
bool LookupRan(const LoadResult &result)
{
    return result.status.outcome == DbOutcome::Done || result.status.outcome == DbOutcome::StepFailed;
}

} // namespace

void ShowStoredRecord(const RecordWorkspace &workspace, const StoredRecord &record)
{
    workspace.MyConf.setConfigurationText(QString::fromUtf8(record.text));
    if (!record.picture.isEmpty()) {
        workspace.TopologyMap.showPicture(WriteScratchPicture(record.picture));
        return;
    }
    // Another device's map would pass for this one's, and a save would store it with this text.
    workspace.TopologyMap.clearPicture();
    workspace.TopologyFile.clear();
}

bool LoadRecordIntoWorkspace(const RecordWorkspace &workspace, QDialog &window, const QString &recordName,
                             const std::function<LoadResult()> &lookup)
{
    workspace.MyConf.clearConfiguration();
    const LoadResult result = lookup();
    const std::optional<QString> message = LoadMessage(result, recordName);
    if (!LookupRan(result)) {
        if (message)
            ShowMessage(*message);
        return false;
    }
    // Closed before the record is shown, so a picture that throws does not leave the dialog open.
    window.accept();
    // Without a record the pane stays empty and the picture is left as it was.
    if (result.record)
        ShowStoredRecord(workspace, *result.record);
    if (message)
        ShowMessage(*message);
    return true;
}
