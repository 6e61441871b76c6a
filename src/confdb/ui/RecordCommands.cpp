/*
 * Connects the main window's record commands to their dialogs. Save opens its dialog directly;
 * load and delete share one picker, which is told its mode just before it is shown. WorkspaceOf
 * bundles references to the main window's parts.
 */
#include "confdb/ui/RecordCommands.h"

#include "confdb/ui/SaveDialogForm.h"
#include "confdb/ui/SelectDbForm.h"
#include "workspace/MainFrm.h"

#include <QAction>

namespace {

void ConnectPicker(QAction &command, TMainForm &mainForm, TSelectDbForm &selectDbForm, TSelectDbForm::PickMode mode)
{
    // The picker is the context object, so the connection ends with it. The mode is captured by
    // value, since the parameter is gone when the command fires.
    QObject::connect(&command, &QAction::triggered, &selectDbForm, [&mainForm, &selectDbForm, mode] {
        // Loading replaces the pane's text.
        if (mode == TSelectDbForm::PickMode::Load && !mainForm.DisconnectSessionFirst())
            return;
        // Set on each trigger, because the other command may have left its own mode in the shared
        // form.
        selectDbForm.setMode(mode);
        selectDbForm.ShowModal();
    });
    command.setEnabled(true);
}

} // namespace

RecordWorkspace WorkspaceOf(TMainForm &mainForm, const QString &programFolder)
{
    // All but the folder are references, so the main window must outlive the workspace.
    return RecordWorkspace{programFolder, *mainForm.MyConf, *mainForm.TopologyMap, mainForm.TopologyFile};
}

void ConnectRecordCommands(TMainForm &mainForm, TSaveDialogForm &saveDialogForm, TSelectDbForm &selectDbForm)
{
    QObject::connect(mainForm.SaveToBase, &QAction::triggered, &saveDialogForm, [&saveDialogForm] {
        saveDialogForm.ShowModal();
    });
    mainForm.SaveToBase->setEnabled(true);
    ConnectPicker(*mainForm.LoadConf, mainForm, selectDbForm, TSelectDbForm::PickMode::Load);
    ConnectPicker(*mainForm.DelConf, mainForm, selectDbForm, TSelectDbForm::PickMode::Delete);
}
