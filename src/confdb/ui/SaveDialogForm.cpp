/*
 * Stores the pane's text and the topology picture as one record under a typed name. A click on Ok
 * first tries a save that refuses a taken name; only a Yes to the question repeats it in replacing
 * mode. The last result then decides three things in turn: whether the document counts as
 * unmodified, whether the dialog closes, and which message is shown.
 */
#include "confdb/ui/SaveDialogForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "confdb/NamedSave.h"
#include "confdb/RecordMessages.h"
#include "confdb/ui/DialogButtons.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"
#include "workspace/pane/ConfigPane.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// StepFailed counts too: the insert has run, so the dialog closes, but only Saved clears the
// document's modified flag.
bool InsertRan(SaveOutcome outcome)
{
    return outcome == SaveOutcome::Saved || outcome == SaveOutcome::StepFailed;
}

} // namespace

TSaveDialogForm::TSaveDialogForm(RecordWorkspace workspace, QWidget *parent)
    : QDialog(parent),
      workspace_(std::move(workspace)),
      NameGrp(NamedWidget<QGroupBox>("NameGrp", QStringLiteral("Select a record name"))),
      ConfRecordName(NamedWidget<QLineEdit>("ConfRecordName")),
      Ok(DialogButton("Ok", QStringLiteral("&Ok"))),
      Cancel(DialogButton("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Save to Configuration Database"));
    SetInitialSize(*this, QSize(338, 123));

    auto *nameLayout = new QHBoxLayout(NameGrp);
    // The layout is installed on NameGrp, so the label becomes its child and is deleted with it.
    nameLayout->addWidget(new QLabel(QStringLiteral("Configuration Record Name :")));
    nameLayout->addWidget(ConfRecordName, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->addWidget(NameGrp);
    layout->addLayout(ButtonRow({Ok, Cancel}));

    connect(Ok, &QPushButton::clicked, this, &TSaveDialogForm::OkClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TSaveDialogForm::ShowModal()
{
    return ExecModal(*this);
}

void TSaveDialogForm::OkClick()
{
    const QString typedName = ConfRecordName->text();
    const QByteArray name = typedName.toUtf8();
    // Text and picture are read once, before any question, so a replacing save stores the same
    // bytes as the refused one.
    const QByteArray text = workspace_.MyConf.configurationText().toUtf8();
    const QByteArray picture = ReadPictureFile(workspace_.TopologyFile);
    SaveResult result = SaveConfigRecordUnderName(workspace_.programFolder, name, text, picture, SameName::Refuse);
    if (result.outcome == SaveOutcome::NameTaken) {
        // Closing the question answers No, which leaves the dialog open for another name.
        if (AskQuestion(ReplaceRecordQuestion(typedName), {QStringLiteral("&No"), QStringLiteral("&Yes")}) != 1)
            return;
        result = SaveConfigRecordUnderName(workspace_.programFolder, name, text, picture, SameName::Replace);
    }
    if (result.outcome == SaveOutcome::Saved)
        workspace_.MyConf.document()->setModified(false);  // the text is kept now; replacing it loses nothing
    // accept() hides the dialog but does not leave this handler, so the message below still
    // follows.
    if (InsertRan(result.outcome))
        accept();
    if (const std::optional<QString> message = SaveMessage(result, typedName))
        ShowMessage(*message);
}

void TSaveDialogForm::showEvent(QShowEvent *event)
{
    // Runs at each show, not just at construction, so a dialog kept between uses is placed anew.
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
