#pragma once

#include "confdb/ui/RecordWorkspace.h"

#include <QString>

class TMainForm;
class TSaveDialogForm;
class TSelectDbForm;

// The parts of the main window that the record and search windows use.
RecordWorkspace WorkspaceOf(TMainForm &mainForm, const QString &programFolder);

// Enables the main window's save, load and delete commands and makes them show
// their dialogs modally: the save dialog, or the picker in load or delete mode,
// load only once the main window may discard the pane's edits.
void ConnectRecordCommands(TMainForm &mainForm, TSaveDialogForm &saveDialogForm, TSelectDbForm &selectDbForm);
