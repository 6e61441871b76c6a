/*
 * Turns the choice of one of three radio buttons into an analysis run. OkClick asks produceRules
 * for a rule set, which comes from the default template, the self-defined keyword editor or a
 * template the user picks. Only when there is one does it run the analysis, emit the result and
 * close. The document, the tree and the editor are held by reference, so they must outlive the
 * dialog.
 */
#include "analysis/ui/ModeSelection.h"

#include "analysis/ScriptTemplate.h"
#include "analysis/ui/AnalysisRun.h"
#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "analysis/ui/SelfDefMode.h"
#include "uikit/Choosers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

// In the order of the mode indexes.
const std::array<QString, 3> ModeCaptions = {
    QStringLiteral("Default Mode"),
    QStringLiteral("Self Defined Mode"),
    QStringLiteral("Import Script Template"),
};

} // namespace

TModeSelection::TModeSelection(Document &document, Tree &tree, TSelfDefMode &selfDefMode,
                               const QString &programFolder, QWidget *parent)
    : QDialog(parent),
      document_(document),
      tree_(tree),
      selfDefMode_(selfDefMode),
      programFolder_(programFolder),
      ModeGrp(NamedWidget<QGroupBox>("ModeGrp", QStringLiteral("Select an Analysis Mode"))),
      modeButtons_(new QButtonGroup(this)),
      Ok(NamedWidget<QPushButton>("Ok", QStringLiteral("&Ok")))
{
    setWindowTitle(QStringLiteral("Mode Selection"));
    resize(444, 146);
    setMinimumSize(444, 146);

    auto *modeLayout = new QVBoxLayout(ModeGrp);
    // A button's id is its index in ModeCaptions and is also read as a Mode, so captions and enum
    // must keep the same order: id 1 is both "Self Defined Mode" and SelfDefinedMode.
    for (int index = 0; index < static_cast<int>(ModeCaptions.size()); ++index) {
        auto *button = new QRadioButton(ModeCaptions[index]);
        modeButtons_->addButton(button, index);
        modeLayout->addWidget(button);
    }
    // With one button checked from the start in an exclusive group, checkedId() does not return
    // -1, which SelectedModeCaption would use as an array index.
    modeButtons_->button(DefaultMode)->setChecked(true);

    connect(Ok, &QPushButton::clicked, this, &TModeSelection::OkClick);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ModeGrp, 1);
    layout->addWidget(Ok, 0, Qt::AlignBottom);
}

QString TModeSelection::SelectedModeCaption() const
{
    return ModeCaptions[modeButtons_->checkedId()];
}

void TModeSelection::OkClick()
{
    // When the user backed out, the tree and statistics keep the last run.
    const std::optional<KeywordRules> rules = produceRules();
    if (!rules)
        return;
    // If the run throws, neither the signal nor accept() is reached.
    emit analysed(RunAnalysisAndReport(*rules, document_, tree_, SelectedModeCaption()));
    accept();
}

std::optional<KeywordRules> TModeSelection::produceRules()
{
    switch (modeButtons_->checkedId()) {
    case DefaultMode:
        return ReadScriptTemplate(DefaultScriptPath(programFolder_));
    case SelfDefinedMode:
        if (selfDefMode_.ShowModal() != QDialog::Accepted)
            return std::nullopt;
        // Read only after the editor was accepted, since its OkClick settles the names and
        // Duplicate flags that Rules() returns.
        return selfDefMode_.Rules();
    case ImportScriptTemplate:
        return importScriptTemplate();
    }
    return std::nullopt;
}

std::optional<KeywordRules> TModeSelection::importScriptTemplate()
{
    const QString path = OpenScriptDialog();
    if (path.isEmpty())
        return std::nullopt;
    return ReadScriptTemplate(path);
}

QString TModeSelection::OpenScriptDialog()
{
    return ActiveChoosers().openFileName(this, QString(), QString());
}

void TModeSelection::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
