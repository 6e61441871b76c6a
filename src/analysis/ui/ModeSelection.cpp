#include "analysis/ui/ModeSelection.h"

#include "analysis/Keyword.h"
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
    for (int index = 0; index < static_cast<int>(ModeCaptions.size()); ++index) {
        auto *button = new QRadioButton(ModeCaptions[index]);
        modeButtons_->addButton(button, index);
        modeLayout->addWidget(button);
    }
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
    if (!produceRules()) {
        // The user backed out: the tree and statistics keep the last run, and
        // rules added before the cancel must not reach a later one.
        ResetKeywordTable();
        return;
    }
    RunAnalysisAndReport(document_, tree_, SelectedModeCaption());
    accept();
}

bool TModeSelection::produceRules()
{
    switch (modeButtons_->checkedId()) {
    case DefaultMode:
        ReadScriptTemplate(DefaultScriptPath(programFolder_));
        return true;
    case SelfDefinedMode:
        return selfDefMode_.ShowModal() == QDialog::Accepted;
    case ImportScriptTemplate:
        return importScriptTemplate();
    }
    return false;
}

bool TModeSelection::importScriptTemplate()
{
    const QString path = OpenScriptDialog();
    if (path.isEmpty())
        return false;
    ReadScriptTemplate(path);
    return true;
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
