/*
 * Runs the main window: it builds the views and the command table, and its handlers move text,
 * picture and analysis results between them. The pane's text is what gets analysed, through
 * analysisDocument_; the findings go to MyTree, and lastAnalysis_ keeps the result for the
 * statistics window. Handlers that replace the pane's text first ask MayReplacePaneText. The
 * analysis dialogs, the about box, the close steps and the disconnect question are supplied from
 * outside through setters, and some commands stay disabled until that has happened.
 */
#include "workspace/MainFrm.h"

#include "analysis/ScriptTemplate.h"
#include "analysis/TextFile.h"
#include "analysis/ui/AnalysisRun.h"
#include "analysis/ui/KWStatForm.h"
#include "analysis/ui/ModeSelection.h"
#include "audit/ui/AuditBackupsForm.h"
#include "confdb/ui/RecordLoad.h"
#include "uikit/Choosers.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"
#include "uikit/ShellOpen.h"
#include "workspace/DocumentTree.h"
#include "workspace/FindDialog.h"
#include "workspace/HelpPages.h"
#include "workspace/WorkspaceIcons.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/FindText.h"
#include "workspace/pane/PaneDocument.h"
#include "workspace/topology/TopologyPicture.h"
#include "workspace/topology/TopologyView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>

namespace {

const QString SampleConfiguration = QStringLiteral("/Sample/LA_World_Trade_Center_Core_Switch_Config.txt");
const QString SampleTopology = QStringLiteral("/Sample/LA_World_Trade_Center_LAN_Topology.jpg");
const QString TopologyFilter =
    QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
// Serves twice in MyTreeChange: as the jump in lines that triggers the extra scrolling, and as the
// number of lines scrolled.
constexpr int NavigationScrollThreshold = 5;

} // namespace

TMainForm::TMainForm(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tessaly v1.0.0"));
    buildViews();
    buildCommandTable();

    // Comes after buildCommandTable so that the size hint is that of a filled menu bar; the bar's
    // height is added to the 575 for the rest.
    resize(1242, 575 + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() = default;

void TMainForm::buildViews()
{
    // The views are created without a parent; the layout, the splitters and setCentralWidget adopt
    // them below, and the window then deletes them. The find dialog is no part of the layout, so
    // it gets the window as parent at once.
    MyTree = new DocumentTree;
    MyConf = new ConfigPane;
    analysisDocument_ = std::make_unique<PaneDocument>(*MyConf);
    TopologyMap = new TopologyView;
    CfFindDialog = new FindDialog(this);

    auto *paneHolder = new QWidget;
    auto *paneLayout = new QHBoxLayout(paneHolder);
    paneLayout->setContentsMargins(10, 0, 0, 0);  // the fixed spacer before the pane
    paneLayout->addWidget(MyConf);

    auto *paneAndPicture = new QSplitter(Qt::Horizontal);
    paneAndPicture->setHandleWidth(7);
    paneAndPicture->addWidget(paneHolder);
    paneAndPicture->addWidget(TopologyMap);
    // Only the second widget has a stretch factor, so the picture takes the width gained when the
    // window grows. The outer splitter likewise gives the growth to its right part.
    paneAndPicture->setStretchFactor(1, 1);

    auto *views = new QSplitter(Qt::Horizontal);
    views->setHandleWidth(2);
    views->addWidget(MyTree);
    views->addWidget(paneAndPicture);
    views->setStretchFactor(1, 1);
    // 281 + 961 is 1242, the window width set in the constructor; the inner splitter then divides
    // the 961 into 510 and 451.
    views->setSizes({281, 961});
    paneAndPicture->setSizes({510, 451});
    setCentralWidget(views);

    connect(MyTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { MyTreeChange(node); });
    connect(CfFindDialog, &FindDialog::findNext, this, &TMainForm::FindNextClick);
}

// Makes one action for the menus and the toolbar to share, so enabling or disabling it shows in
// both. An empty hint leaves the tool tip to Qt, which derives it from the caption; a negative
// icon number means no icon. A null handler gives a disabled action.
QAction *TMainForm::command(const QString &caption, const QString &hint, int icon, void (TMainForm::*handler)())
{
    auto *action = new QAction(caption, this);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    if (icon >= 0)
        action->setIcon(CommandIcon(icon));
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    else
        action->setEnabled(false);  // its window is wired in by the part that owns it
    return action;
}

void TMainForm::buildCommandTable()
{
    OpenConf = command(tr("&Open Configuration Document"), tr("Open configuration document"), 0, &TMainForm::OpenConfClick);
    OpenTopo = command(tr("Open &Topology Map"), tr("Open topology map"), 1, &TMainForm::OpenTopoClick);
    SaveToBase = command(tr("&Save Configuration and Topology to Database"),
                         tr("Save configuration and topology map to database"), 2, nullptr);
    LoadConf = command(tr("&Load Configuration and Topology from Database"),
                       tr("Load configuration and topology map from database"), 3, nullptr);
    CloseAll = command(tr("&Close All"), {}, -1, &TMainForm::CloseAllClick);
    // QWidget::close is not a handler of the type command takes, so Exit is made without one and
    // then enabled and connected by hand. It goes through closeEvent like any other way of closing
    // the window.
    Exit = command(tr("&Exit"), {}, -1, nullptr);
    Exit->setEnabled(true);
    connect(Exit, &QAction::triggered, this, &QWidget::close);
    DelConf = command(tr("&Delete Configuration from Database"), tr("Delete a configuration in database"), 4, nullptr);
    SearchConf = command(tr("&Search a Keyword in Configuration Document "),
                         tr("Search a keyword in a configuration document"), 5, &TMainForm::SearchConfClick);
    SearchDB = command(tr("Search a &Keyword in Configuration Databases"), tr("Search in databases"), 6, nullptr);
    CompareRecords = command(tr("Compare &Records..."), tr("Compare two configuration records"), 21, nullptr);
    AuditBackups = command(tr("Audit &Backups…"), tr("Audit the latest backups against the template's expectations"),
                           22, &TMainForm::AuditBackupsClick);
    DoAnalysis = command(tr("&Analyze Configuration"), tr("Analyze configuration document"), 7, &TMainForm::DoAnalysisClick);
    AutoTask = command(tr("Auto &Task"), tr("Automatic task"), 8, nullptr);
    StatKW = command(tr("&Keyword Statistics "), tr("Keyword statistics"), 9, &TMainForm::StatKWClick);
    AutoTaskCtl = command(tr("Auto Task &Monitor"), tr("Automatic task monitor"), 10, nullptr);
    ImportDevices =
        command(tr("&Import Devices…"), tr("Automatic tasks for the devices of an inventory"), -1, nullptr);
    Telnet = command(tr("&Telnet"), tr("Telnet"), 11, nullptr);
    SSH = command(tr("&SSH"), tr("SSH"), 12, nullptr);
    Disconnect = command(tr("&Disconnect"), tr("Disconnect the Telnet or SSH session"), 30, nullptr);
    SampleCisco = command(tr("Cisco Network Device"), {}, 20, &TMainForm::SampleClick);
    HelpContents = command(tr("&Contents"), {}, 14, &TMainForm::HelpContentsClick);
    HelpContents->setShortcut(QKeySequence(Qt::Key_F1));
    Tutorials = command(tr("&Tutorials"), {}, 17, &TMainForm::HelpContentsClick);
    Feedback = command(tr("&Feedback and Support"), {}, 13, &TMainForm::FeedbackClick);
    Homepage = command(tr("&Homepage"), {}, 18, &TMainForm::HomepageClick);
    About = command(tr("&About Tessaly"), {}, 15, &TMainForm::AboutClick);
    // Windows of later parts arrive disabled until they are wired in.
    for (QAction *action : {DoAnalysis, StatKW, About})
        action->setEnabled(false);

    QToolBar *toolbar = addToolBar(tr("Commands"));
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(20, 20));
    toolbar->addActions({OpenConf, OpenTopo, SaveToBase, LoadConf});
    toolbar->addSeparator();
    toolbar->addActions({DelConf, SearchConf, SearchDB});
    toolbar->addSeparator();
    toolbar->addActions({CompareRecords, AuditBackups});
    toolbar->addSeparator();
    toolbar->addActions({DoAnalysis, AutoTask, StatKW, AutoTaskCtl});
    toolbar->addSeparator();
    toolbar->addActions({Telnet, SSH, Disconnect});

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addActions({OpenConf, OpenTopo, SaveToBase, LoadConf, CloseAll, Exit});
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->addActions({DelConf, SearchConf, SearchDB, CompareRecords});
    QMenu *action = menuBar()->addMenu(tr("&Action"));
    action->addActions({DoAnalysis, AutoTask, StatKW, AutoTaskCtl, ImportDevices, AuditBackups});
    QMenu *connection = menuBar()->addMenu(tr("&Connect"));
    connection->addActions({Telnet, SSH, Disconnect});
    QMenu *sample = menuBar()->addMenu(tr("&Sample"));
    sample->addAction(SampleCisco);
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(HelpContents);
    help->addSeparator();
    help->addActions({Tutorials, Feedback, Homepage});
    help->addSeparator();
    help->addAction(About);
}

// Stores the dialogs before enabling the two commands, whose handlers use these pointers directly.
// Only the addresses are kept, so both dialogs must outlive their use by this window.
void TMainForm::setAnalysisDialogs(TModeSelection &modeSelection, TKWStatForm &statistics)
{
    modeSelection_ = &modeSelection;
    statistics_ = &statistics;
    // Each finished run replaces lastAnalysis_, so StatKWClick shows the latest result.
    connect(&modeSelection, &TModeSelection::analysed, this,
            [this](const AnalysisResult &result) { lastAnalysis_ = result; });
    DoAnalysis->setEnabled(true);
    StatKW->setEnabled(true);
}

void TMainForm::setAboutBox(QDialog &aboutBox)
{
    aboutBox_ = &aboutBox;
    About->setEnabled(true);
}

// The steps run in the order in which they were added, once the user has agreed to close.
void TMainForm::addCloseStep(std::function<void()> step)
{
    closeSteps_.push_back(std::move(step));
}

void TMainForm::setDisconnectQuestion(std::function<bool()> ask)
{
    disconnectQuestion_ = std::move(ask);
}

// True means the caller may go on: either no question has been set, or the one that is set
// returned true.
bool TMainForm::DisconnectSessionFirst()
{
    return !disconnectQuestion_ || disconnectQuestion_();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Asked before the steps, so that a refusal leaves the window open with none of them run.
    if (!MayDiscardPaneEdits()) {
        event->ignore();
        return;
    }
    // The try block is inside the loop: a step that throws a standard exception does not keep the
    // later ones from running.
    for (const auto &step : closeSteps_) {
        try {
            step();
        } catch (const std::exception &) {
            // A close step cleans up after itself; the window closes regardless.
        }
    }
    event->accept();
    emit closed();
}

// Replaces the pane's text without asking, so callers go through MayReplacePaneText first.
void TMainForm::LoadConfigurationFile(const QString &path)
{
    MyConf->clearConfiguration();
    MyConf->setConfigurationText(ReadTextFile(path));
}

Document &TMainForm::analysisDocument()
{
    return *analysisDocument_;
}

bool TMainForm::MayDiscardPaneEdits()
{
    // Set by typing, pasting and terminal output; cleared when a text is opened, loaded or saved.
    if (!MyConf->document()->isModified())
        return true;
    // "No" comes first: it is what closing the question answers, and it keeps the text.
    return AskQuestion(tr("The configuration in the pane has changed: discard the changes?"),
                       {tr("&No"), tr("&Yes")}) == 1;
}

// The && stops at the first refusal: when the session is kept, the question about changed text is
// not asked.
bool TMainForm::MayReplacePaneText()
{
    // The session first: a pane that is still a terminal is never replaced.
    return DisconnectSessionFirst() && MayDiscardPaneEdits();
}

void TMainForm::OpenConfClick()
{
    // Asked before the file is chosen. Cancelling the chooser afterwards gives an empty path, and
    // the text in the pane stays.
    if (!MayReplacePaneText())
        return;
    const QString path = ActiveChoosers().openFileName(this, tr("Open Configuration Document"), QString());
    if (!path.isEmpty())
        LoadConfigurationFile(path);
}

// Asks nothing beforehand, because only the picture changes and the pane's text is left alone.
void TMainForm::OpenTopoClick()
{
    const QString path = ActiveChoosers().openFileName(this, QString(), TopologyFilter);
    if (path.isEmpty())
        return;
    TopologyFile = path;  // kept as chosen when the conversion below fails
    TopologyFile = PrepareTopologyFile(path);
    TopologyMap->showPicture(TopologyFile);
}

// Takes the user from a node to its text in the pane: the node's caption itself is searched for. A
// caption that does not occur there leaves the selection, the focus and LastCaretLine as they
// were.
void TMainForm::MyTreeChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString text = node->text(0);
    // Searches from position 0, ignoring case but matching whole words only.
    const int found = FindText(*MyConf->document(), text, 0, false, true);
    if (found < 0)
        return;
    MyConf->selectRange(found, static_cast<int>(text.size()));
    MyConf->setFocus();
    if (MyConf->caretLine() - LastCaretLine > NavigationScrollThreshold) {
        MyConf->scrollByLines(NavigationScrollThreshold);
        // A line reached by scrolling up sits at the top edge, where the extra
        // lines would push it out; only then does this undo them.
        MyConf->ensureCursorVisible();
    }
    // Remembered for the next node, whose jump is measured from here and not from where the user
    // may have put the caret since.
    LastCaretLine = MyConf->caretLine();
}

void TMainForm::SearchConfClick()
{
    // With nothing selected this empties the search field, which also disables Find Next.
    CfFindDialog->setSearchText(MyConf->textCursor().selectedText());
    CfFindDialog->show();
    // The dialog is modeless and may already be open behind another window, where show alone would
    // not bring it forward.
    CfFindDialog->raise();
    CfFindDialog->activateWindow();
}

// Searches from the caret in the chosen direction, and on a miss tries once more from the other
// end. The user is asked about continuing only when that second search has a hit, so agreeing
// always leads to one.
void TMainForm::FindNextClick()
{
    const QString text = CfFindDialog->searchText();
    const FindDirection direction = CfFindDialog->searchUp() ? FindDirection::Up : FindDirection::Down;
    QTextCursor caret = MyConf->textCursor();
    if (caret.hasSelection()) {
        // Down starts one past the current hit and Up before it, so the same hit is not found again.
        caret.setPosition(caret.selectionStart() + (direction == FindDirection::Down ? 1 : 0));
        // Written back to the pane, so the old selection is gone even when the search ends without
        // a hit. For a hit at 40 to 45, Down leaves the caret at 41; if the user then declines to
        // continue, the next search starts there.
        MyConf->setTextCursor(caret);
    }
    const auto find = [&](int from) {
        return FindText(*MyConf->document(), text, from, CfFindDialog->matchCase(), CfFindDialog->wholeWord(),
                        direction);
    };
    int found = find(caret.position());
    if (found < 0) {
        const bool up = direction == FindDirection::Up;
        // Up restarts from the end of the document: characterCount also counts the final paragraph
        // separator, so it lies beyond the last character of the text. Down restarts from 0.
        const int wrapped = find(up ? MyConf->document()->characterCount() : 0);
        if (wrapped < 0) {
            ShowMessage(up ? tr("Beginning of document reached.") : tr("End of document reached."));
            return;
        }
        const QString question = up ? tr("Beginning of document reached. Continue from the end?")
                                    : tr("End of document reached. Continue from the beginning?");
        // Yes is answer 0 here, so closing the question continues the search. In
        // MayDiscardPaneEdits it is answer 1, because there closing must change nothing.
        if (AskQuestion(question, {tr("&Yes"), tr("&No")}) != 0)
            return;
        found = wrapped;
    }
    // A hit is as long as the text searched for, so the start and that length are enough to select
    // it. The selection also tells the next call where to go on.
    MyConf->selectRange(found, static_cast<int>(text.size()));
    MyConf->setFocus();
}

// Empties every view and the results drawn from them, but only after the user has agreed to give
// up the pane's text.
void TMainForm::CloseAllClick()
{
    if (!MayReplacePaneText())
        return;
    MyTree->removeAllNodes();
    MyConf->clearConfiguration();
    TopologyMap->clearPicture();
    // A save after this stores no picture: the one cleared belonged to what was closed.
    TopologyFile.clear();
    // Null until setAnalysisDialogs has been called, while Close All is available from the start.
    if (statistics_)
        statistics_->EmptyGrid();
    // Otherwise the statistics command would still show the result for the closed document.
    lastAnalysis_ = {};
}

// Loads the sample configuration and picture from the program folder, analyses the text with the
// default script template and shows the statistics. The text has to be loaded first, because the
// analysis reads it from the pane through analysisDocument_.
void TMainForm::SampleClick()
{
    if (!MayReplacePaneText())
        return;
    LoadConfigurationFile(programFolder_ + SampleConfiguration);
    TopologyMap->showPicture(programFolder_ + SampleTopology);
    lastAnalysis_ = RunAnalysisAndReport(ReadScriptTemplate(DefaultScriptPath(programFolder_)), *analysisDocument_,
                                         *MyTree, modeSelection_->SelectedModeCaption());
    statistics_->ShowModal(lastAnalysis_);
}

// Tells two failures apart: a manual that does not exist gets a short message, one that exists but
// could not be opened gets its location and advice. Success shows nothing.
void TMainForm::HelpContentsClick()
{
    const QString manual = ManualPath(programFolder_);
    if (!QFileInfo::exists(manual))
        ShowMessage(tr("Help file error or not exists."));
    else if (!ShellOpen(QUrl::fromLocalFile(manual)))
        ShowMessage(ManualNotOpenedMessage(manual));
}

void TMainForm::FeedbackClick()
{
    ShellOpen(SupportPageUrl());
}

void TMainForm::HomepageClick()
{
    ShellOpen(HomePageUrl());
}

void TMainForm::DoAnalysisClick()
{
    ExecModal(*modeSelection_);
}

void TMainForm::StatKWClick()
{
    statistics_->ShowModal(lastAnalysis_);
}

void TMainForm::AboutClick()
{
    ExecModal(*aboutBox_);
}

void TMainForm::AuditBackupsClick()
{
    // Built at the first use and kept, so later clicks show the same form again. The callback
    // sends a cell chosen there to OpenAuditedCell.
    if (!auditBackupsForm_) {
        auditBackupsForm_ = new TAuditBackupsForm(
            programFolder_, [this](const AuditedCell &cell) { OpenAuditedCell(cell); }, this);
    }
    auditBackupsForm_->ShowWindow();
}

// Bundles what code working on stored records needs from this window. The callback lets that code
// ask the same questions as the window's own commands before it replaces the text.
RecordWorkspace TMainForm::recordWorkspace()
{
    return RecordWorkspace{programFolder_, *MyConf, *TopologyMap, TopologyFile, [this] { return MayReplacePaneText(); }};
}

// Shows the record behind an audited cell, repeats the analysis on it and goes to the node of the
// cell's rule. The order matters: the analysis reads the pane, so the record must be there first,
// and the nodes searched below come from that analysis.
void TMainForm::OpenAuditedCell(const AuditedCell &cell)
{
    if (!MayReplacePaneText())
        return;
    MyConf->clearConfiguration();
    ShowStoredRecord(recordWorkspace(), cell.record);
    // Uses the template named by the cell, not the default script, and keeps the result for the
    // statistics command.
    lastAnalysis_ =
        RunAnalysisAndReport(ReadScriptTemplate(cell.templatePath), *analysisDocument_, *MyTree, cell.templateName);
    raise();
    activateWindow();
    QTreeWidgetItem *root = MyTree->topLevelItem(0);
    // Without a root there are no findings to search, and a cell without a rule points to no node.
    if (!root || cell.rule.isEmpty())
        return;
    // A rule without matches has no node; the tree then keeps no selection.
    for (int child = 0; child < root->childCount(); ++child) {
        // Only direct children of the first root are compared, by exact text. Making a node
        // current also triggers MyTreeChange, which looks for the rule's text in the pane and
        // selects it.
        if (root->child(child)->text(0) == cell.rule) {
            MyTree->setCurrentItem(root->child(child));
            return;
        }
    }
}
