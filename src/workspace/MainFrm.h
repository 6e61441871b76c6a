#pragma once

#include "analysis/AnalysisResult.h"
#include "confdb/ui/RecordWorkspace.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class ConfigPane;
class Document;
class DocumentTree;
class FindDialog;
class PaneDocument;
class TAuditBackupsForm;
struct AuditedCell;
class QAction;
class QDialog;
class QTreeWidgetItem;
class TKWStatForm;
class TModeSelection;
class TopologyView;

// The workspace: findings tree, configuration pane and topology picture side by
// side, and the command table that reaches every other function.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(const QString &programFolder, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The dialogs created after the main window join it here.
    void setAnalysisDialogs(TModeSelection &modeSelection, TKWStatForm &statistics);
    void setAboutBox(QDialog &aboutBox);
    // Steps run when the window closes, in the order added; an error in one is
    // swallowed so the close always goes on.
    void addCloseStep(std::function<void()> step);
    // Asked before a command replaces the pane's text while a device session
    // may show in it: true lets the command go on.
    void setDisconnectQuestion(std::function<bool()> ask);
    // Asked while a session is open, before the pane's text is replaced; false
    // keeps the session and cancels the command.
    bool DisconnectSessionFirst();

    // Commands; each toolbar button and its menu item share one action.
    void OpenConfClick();
    void OpenTopoClick();
    void MyTreeChange(QTreeWidgetItem *node);
    void SearchConfClick();
    void FindNextClick();
    void CloseAllClick();
    void SampleClick();
    void HelpContentsClick();
    void FeedbackClick();
    void HomepageClick();
    void DoAnalysisClick();
    void StatKWClick();
    void AuditBackupsClick();
    void AboutClick();

    // Whether a command may replace or close the pane's text: true when the text
    // is as opened, loaded or saved, otherwise what the user answers when asked.
    bool MayDiscardPaneEdits();
    // What the commands that replace the pane's text ask first (Open, Load,
    // the sample, Close All, an audited record, a search hit): both questions
    // above; false cancels the command.
    bool MayReplacePaneText();

    // Replaces the pane's text by a file's, as Open Configuration Document does.
    void LoadConfigurationFile(const QString &path);

    // Shows an audited record as the Load dialog does (asking first about edits
    // in the pane), runs the analysis with the template that audited it and
    // selects the cell's rule in the tree.
    void OpenAuditedCell(const AuditedCell &cell);

    // The parts of the window that the record and search windows read and write.
    RecordWorkspace recordWorkspace();

    // The pane as the analysis reads and highlights it.
    Document &analysisDocument();

    DocumentTree *MyTree;
    ConfigPane *MyConf;
    TopologyView *TopologyMap;
    FindDialog *CfFindDialog;
    QString TopologyFile;
    int LastCaretLine = 0;

    QAction *OpenConf;
    QAction *OpenTopo;
    QAction *SaveToBase;
    QAction *LoadConf;
    QAction *CloseAll;
    QAction *Exit;
    QAction *DelConf;
    QAction *SearchConf;
    QAction *SearchDB;
    QAction *CompareRecords;
    QAction *DoAnalysis;
    QAction *AutoTask;
    QAction *StatKW;
    QAction *AuditBackups;
    QAction *AutoTaskCtl;
    QAction *ImportDevices;
    QAction *Telnet;
    QAction *SSH;
    QAction *Disconnect;
    QAction *SampleCisco;
    QAction *HelpContents;
    QAction *Tutorials;
    QAction *Feedback;
    QAction *Homepage;
    QAction *About;

signals:
    // After the close steps, when the window has closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *command(const QString &caption, const QString &hint, int icon, void (TMainForm::*handler)());
    void buildViews();
    void buildCommandTable();

    QString programFolder_;
    std::unique_ptr<PaneDocument> analysisDocument_;
    TModeSelection *modeSelection_ = nullptr;
    TKWStatForm *statistics_ = nullptr;
    // What the last completed analysis found, until Close All: the statistics show it.
    AnalysisResult lastAnalysis_;
    QDialog *aboutBox_ = nullptr;
    TAuditBackupsForm *auditBackupsForm_ = nullptr;  // made at its first showing
    std::vector<std::function<void()>> closeSteps_;
    std::function<bool()> disconnectQuestion_;
};
