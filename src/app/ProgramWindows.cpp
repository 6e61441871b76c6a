#include "app/ProgramWindows.h"

#include "analysis/ui/KWStatForm.h"
#include "analysis/ui/ModeSelection.h"
#include "analysis/ui/SelfDefMode.h"
#include "app/TAboutBox.h"
#include "workspace/DocumentTree.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"

ProgramWindows::ProgramWindows(const QString &programFolder)
{
    MainForm = std::make_unique<TMainForm>(programFolder);
    // The editor comes first because the mode dialog holds it from its creation.
    SelfDefMode = std::make_unique<TSelfDefMode>();
    ModeSelection = std::make_unique<TModeSelection>(*MainForm->MyConf, *MainForm->MyTree, *SelfDefMode, programFolder);
    KWStatForm = std::make_unique<TKWStatForm>();
    AboutBox = std::make_unique<TAboutBox>();

    MainForm->setAnalysisDialogs(*ModeSelection, *KWStatForm);
    MainForm->setAboutBox(*AboutBox);
}

ProgramWindows::~ProgramWindows() = default;
