#pragma once

#include "analysis/Document.h"
#include "analysis/Tree.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class TSelfDefMode;

// Chooses where the rules of an analysis come from, produces them and runs the
// analysis on the workspace's document and tree.
class TModeSelection : public QDialog {
    Q_OBJECT

public:
    TModeSelection(Document &document, Tree &tree, TSelfDefMode &selfDefMode, const QString &programFolder,
                   QWidget *parent = nullptr);

    // The caption of the selected mode, which also names the tree's root after a run.
    QString SelectedModeCaption() const;

    // Produces the rules of the selected mode, runs the analysis and closes the
    // dialog. An error of either step propagates and leaves the dialog open; a
    // cancelled editor or chooser runs nothing and leaves it open too.
    void OkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Mode { DefaultMode, SelfDefinedMode, ImportScriptTemplate };

    // False when the user cancelled the editor or the chooser.
    bool produceRules();
    bool importScriptTemplate();
    // The open-file dialog for a template; empty when cancelled.
    QString OpenScriptDialog();

    Document &document_;
    Tree &tree_;
    TSelfDefMode &selfDefMode_;
    const QString programFolder_;

    QGroupBox *ModeGrp;
    QButtonGroup *modeButtons_;
    QPushButton *Ok;
};
