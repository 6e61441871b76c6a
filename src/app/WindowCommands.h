#pragma once

class TMainForm;
class TSaveDialogForm;
class TSearchDbForm;
class TSelectDbForm;

// Enables the main window's save, load and delete commands and makes them show
// their dialogs modally: the save dialog, or the picker in load or delete mode,
// load only once the main window may discard the pane's edits.
void ConnectRecordCommands(TMainForm &mainForm, TSaveDialogForm &saveDialogForm, TSelectDbForm &selectDbForm);

// Enables the main window's database search command and makes it show the search dialog modally.
void ConnectSearchCommand(TMainForm &mainForm, TSearchDbForm &searchDbForm);
