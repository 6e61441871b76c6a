/*
 * Builds the automatic tasks, the main window and the dialogs, then wires the main window's
 * commands to them. Dialogs take references to the main window's parts and to each other, so each
 * is made after what it uses, and the connections come last, when all the objects exist. A command
 * is enabled here once its dialog is connected, while Disconnect follows the state of the
 * terminals. Two steps for the program's close are added at the end.
 */
#include "app/ProgramWindows.h"

#include "analysis/ui/KWStatForm.h"
#include "analysis/ui/ModeSelection.h"
#include "analysis/ui/SelfDefMode.h"
#include "app/TAboutBox.h"
#include "app/WindowCommands.h"
#include "changes/ui/CompareRecordsForm.h"
#include "confdb/ui/DelRecordForm.h"
#include "confdb/ui/LoadConfForm.h"
#include "confdb/ui/SaveDialogForm.h"
#include "confdb/ui/SelectDbForm.h"
#include "search/ui/SearchDbForm.h"
#include "tasks/ui/AutoBkForm.h"
#include "tasks/ui/AutoTaskControlForm.h"
#include "tasks/ui/ImportDevicesAction.h"
#include "terminal/PaneTerminal.h"
#include "terminal/SSHForm.h"
#include "terminal/TelnetDevForm.h"
#include "uikit/Modal.h"
#include "workspace/DocumentTree.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"

#include <QAction>
#include <QStatusBar>

ProgramWindows::ProgramWindows(const QString &programFolder)
    : Tasks(programFolder)
{
    // Taken once, after Tasks has loaded its files and before the windows are built; the task
    // monitor gets it below.
    const QDateTime programStart = TaskScheduler::CurrentMoment();
    MainForm = std::make_unique<TMainForm>(programFolder);
    // The editor comes first because the mode dialog holds it from its creation.
    SelfDefMode = std::make_unique<TSelfDefMode>();
    ModeSelection = std::make_unique<TModeSelection>(MainForm->analysisDocument(), *MainForm->MyTree, *SelfDefMode,
                                                     programFolder);
    const RecordWorkspace workspace = MainForm->recordWorkspace();
    SaveDialogForm = std::make_unique<TSaveDialogForm>(workspace);
    LoadConfForm = std::make_unique<TLoadConfForm>(workspace);
    DelRecordForm = std::make_unique<TDelRecordForm>(workspace);
    TelnetDevForm = std::make_unique<TTelnetDevForm>(*MainForm->MyConf);
    // The main window is handed over as a plain pointer and stays owned by MainForm, which is
    // declared earlier and so outlives the form.
    AutoBkForm =
        std::make_unique<TAutoBkForm>(Tasks.Model, programFolder, TaskScheduler::CurrentMoment, MainForm.get());
    SSHForm = std::make_unique<TSSHForm>(*MainForm->MyConf, programFolder);
    // Both terminals see every typed character, Telnet's first, so with both
    // active Enter sends the Telnet line before the SSH line.
    Terminal = std::make_unique<PaneTerminal>(
        *MainForm->MyConf, std::vector<DeviceSession *>{&TelnetDevForm->Terminal(), &SSHForm->Terminal()},
        [statusBar = MainForm->statusBar()](const QString &text) { statusBar->showMessage(text, 10'000); });
    // Holds the load and delete dialogs made above, so it cannot be created before them.
    SelectDbForm = std::make_unique<TSelectDbForm>(*LoadConfForm, *DelRecordForm, programFolder);
    SearchDbForm = std::make_unique<TSearchDbForm>(workspace);
    CompareRecordsForm = std::make_unique<TCompareRecordsForm>(programFolder);
    KWStatForm = std::make_unique<TKWStatForm>();
    AutoTaskControlForm = std::make_unique<TAutoTaskControlForm>(Tasks.Model, Tasks.Scheduler, Tasks.Unloaded,
                                                                 programFolder, programStart, MainForm.get());
    AboutBox = std::make_unique<TAboutBox>();

    MainForm->setAnalysisDialogs(*ModeSelection, *KWStatForm);
    MainForm->setAboutBox(*AboutBox);
    ConnectRecordCommands(*MainForm, *SaveDialogForm, *SelectDbForm);
    ConnectSearchCommand(*MainForm, *SearchDbForm);
    // The dialog is also the connection's context object, so the connection ends with it and the
    // captured reference is not used after the dialog is gone. The connections below rely on the
    // same.
    QObject::connect(MainForm->CompareRecords, &QAction::triggered, CompareRecordsForm.get(),
                     [&dialog = *CompareRecordsForm] { dialog.ShowModal(); });
    MainForm->CompareRecords->setEnabled(true);
    QObject::connect(MainForm->Telnet, &QAction::triggered, TelnetDevForm.get(),
                     [&dialog = *TelnetDevForm] { ExecModal(dialog); });
    MainForm->Telnet->setEnabled(true);
    QObject::connect(MainForm->SSH, &QAction::triggered, SSHForm.get(), [&dialog = *SSHForm] { ExecModal(dialog); });
    MainForm->SSH->setEnabled(true);
    QObject::connect(MainForm->Disconnect, &QAction::triggered, Terminal.get(), &PaneTerminal::Disconnect);
    // The command is not enabled here as the others are: it changes when the terminal reports that
    // it opened or closed.
    QObject::connect(Terminal.get(), &PaneTerminal::openChanged, MainForm->Disconnect, &QAction::setEnabled);
    // The main window keeps this function although Terminal is destroyed before it, so it may be
    // called only while the windows all exist.
    MainForm->setDisconnectQuestion([&terminal = *Terminal] { return terminal.AskToDisconnect(); });
    // Opened from the menu, the form first leaves an edit, so it does not come up on a task chosen
    // earlier in the monitor.
    QObject::connect(MainForm->AutoTask, &QAction::triggered, AutoBkForm.get(), [&dialog = *AutoBkForm] {
        dialog.LeaveEdit();
        ExecModal(dialog);
    });
    // The task is put into the form before it is shown, and the edit is left once ExecModal has
    // returned.
    QObject::connect(AutoTaskControlForm.get(), &TAutoTaskControlForm::EditRequested, AutoBkForm.get(),
                     [&dialog = *AutoBkForm](int index) {
                         dialog.EditTask(index);
                         ExecModal(dialog);
                         dialog.LeaveEdit();
                     });
    MainForm->AutoTask->setEnabled(true);
    QObject::connect(MainForm->AutoTaskCtl, &QAction::triggered, AutoTaskControlForm.get(),
                     [&dialog = *AutoTaskControlForm] { ExecModal(dialog); });
    MainForm->AutoTaskCtl->setEnabled(true);
    // The folder is captured by value because the constructor's parameter may be gone when the
    // command is triggered. The callback passes the imported files to Tasks.Load, so their tasks
    // are scheduled without a restart.
    QObject::connect(MainForm->ImportDevices, &QAction::triggered, MainForm.get(),
                     [this, programFolder] {
                         ImportDevices(MainForm.get(), programFolder,
                                       [this](const QStringList &paths) { return Tasks.Load(paths); });
                     });
    MainForm->ImportDevices->setEnabled(true);
    MainForm->addCloseStep([&terminal = TelnetDevForm->Terminal()] { terminal.Close(); });
    MainForm->addCloseStep([&tasks = Tasks] { tasks.Close(); });
}

// Defined here, where the window types are complete: the header only declares them, and unique_ptr
// needs the full type to delete its object.
ProgramWindows::~ProgramWindows() = default;
