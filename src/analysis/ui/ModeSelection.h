#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/Document.h"
#include "analysis/KeywordRules.h"
#include "analysis/Tree.h"

#include <QDialog>
#include <QString>

#include <optional>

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

    // Produces the rules of the selected mode, runs the analysis, hands on its
    // result and closes the dialog. An error of either step propagates and
    // leaves the dialog open; a cancelled editor or chooser runs nothing and
    // leaves it open too.
    void OkClick();

signals:
    // After a run that completed, with what it found.
    void analysed(const AnalysisResult &result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Mode { DefaultMode, SelfDefinedMode, ImportScriptTemplate };

    // None when the user cancelled the editor or the chooser.
    std::optional<KeywordRules> produceRules();
    std::optional<KeywordRules> importScriptTemplate();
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
