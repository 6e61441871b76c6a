/*
 * Connects the main window's record and search actions to their dialogs and enables each action
 * once it is connected. Load and delete share one picker dialog, so its mode is set anew at each
 * trigger, just before it is shown.
 */
#include "app/WindowCommands.h"

#include "confdb/ui/SaveDialogForm.h"
#include "confdb/ui/SelectDbForm.h"
#include "search/ui/SearchDbForm.h"
#include "workspace/MainFrm.h"

#include <QAction>

#include <functional>

namespace {

// When mayGoOn returns false, the picker is neither switched to the mode nor shown; the default
// lets the command through.
void ConnectPicker(QAction &command, TSelectDbForm &selectDbForm, TSelectDbForm::PickMode mode,
                   std::function<bool()> mayGoOn = [] { return true; })
{
    // The mode and the check are captured by value, since both parameters are gone when the action
    // is triggered.
    QObject::connect(&command, &QAction::triggered, &selectDbForm, [&selectDbForm, mode, mayGoOn] {
        if (!mayGoOn())
            return;
        selectDbForm.setMode(mode);
        selectDbForm.ShowModal();
    });
    command.setEnabled(true);
}

} // namespace

void ConnectRecordCommands(TMainForm &mainForm, TSaveDialogForm &saveDialogForm, TSelectDbForm &selectDbForm)
{
    QObject::connect(mainForm.SaveToBase, &QAction::triggered, &saveDialogForm, [&saveDialogForm] {
        saveDialogForm.ShowModal();
    });
    mainForm.SaveToBase->setEnabled(true);
    ConnectPicker(*mainForm.LoadConf, selectDbForm, TSelectDbForm::PickMode::Load,
                  [&mainForm] { return mainForm.MayReplacePaneText(); });
    ConnectPicker(*mainForm.DelConf, selectDbForm, TSelectDbForm::PickMode::Delete);
}

void ConnectSearchCommand(TMainForm &mainForm, TSearchDbForm &searchDbForm)
{
    QObject::connect(mainForm.SearchDB, &QAction::triggered, &searchDbForm, [&searchDbForm] {
        searchDbForm.ShowModal();
    });
    mainForm.SearchDB->setEnabled(true);
}
