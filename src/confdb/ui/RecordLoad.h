#pragma once

#include "confdb/RecordOperations.h"
#include "confdb/ui/RecordWorkspace.h"

#include <QString>

#include <functional>

class QDialog;

// Shows a stored record in the workspace: its text replaces the pane's and its
// picture the view's; a record without a picture empties the view and the
// picture file a save would store, so another device's map never passes for
// this one's. A stored picture that cannot be written or decoded throws, with
// the text already in the pane. The one way a record reaches the workspace:
// loaded, a search hit, an audited cell.
void ShowStoredRecord(const RecordWorkspace &workspace, const StoredRecord &record);

// The steps that loading a record shares with opening a search hit. The pane is
// emptied first, then the lookup runs. When it could not run (database not
// opened, no table) the user is told what there is to tell and the window stays
// open; otherwise the window closes and the record, if it is still there,
// is shown (ShowStoredRecord). Returns whether the lookup ran.
bool LoadRecordIntoWorkspace(const RecordWorkspace &workspace, QDialog &window, const QString &recordName,
                             const std::function<LoadResult()> &lookup);
