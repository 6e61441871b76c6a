#pragma once

#include "app/ProgramTasks.h"

#include <QString>

#include <memory>

class TAboutBox;
class TAutoBkForm;
class TAutoTaskControlForm;
class TCompareRecordsForm;
class TDelRecordForm;
class TKWStatForm;
class TLoadConfForm;
class TMainForm;
class PaneTerminal;
class TModeSelection;
class TSaveDialogForm;
class TSearchDbForm;
class TSelectDbForm;
class TSelfDefMode;
class TSSHForm;
class TTelnetDevForm;

// Every window of the program, created once at start-up in a fixed order and
// destroyed in the reverse order, dialogs before the main window they use,
// and the automatic tasks, made first and so destroyed last.
struct ProgramWindows {
    explicit ProgramWindows(const QString &programFolder);
    ~ProgramWindows();

    ProgramTasks Tasks;
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TSelfDefMode> SelfDefMode;
    std::unique_ptr<TModeSelection> ModeSelection;
    std::unique_ptr<TSaveDialogForm> SaveDialogForm;
    std::unique_ptr<TLoadConfForm> LoadConfForm;
    std::unique_ptr<TDelRecordForm> DelRecordForm;
    std::unique_ptr<TTelnetDevForm> TelnetDevForm;
    std::unique_ptr<TAutoBkForm> AutoBkForm;
    std::unique_ptr<TSSHForm> SSHForm;
    // The pane as the screen of both terminals; goes before them.
    std::unique_ptr<PaneTerminal> Terminal;
    std::unique_ptr<TSelectDbForm> SelectDbForm;
    std::unique_ptr<TSearchDbForm> SearchDbForm;
    std::unique_ptr<TCompareRecordsForm> CompareRecordsForm;
    std::unique_ptr<TKWStatForm> KWStatForm;
    std::unique_ptr<TAutoTaskControlForm> AutoTaskControlForm;
    std::unique_ptr<TAboutBox> AboutBox;
};
