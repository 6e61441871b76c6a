/*
 * Shows a list of configuration databases and passes the chosen one to a record dialog. ShowModal
 * refills the list before the dialog opens; the Ok button, a double click and Enter then all end
 * in OkClick, which closes the picker and opens the load or the delete dialog by the mode set
 * beforehand. Derived dialogs reuse the list, the buttons and the key handling and override
 * OkClick.
 */
#include "confdb/ui/SelectDbForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/RecordMessages.h"
#include "confdb/ui/DelRecordForm.h"
#include "confdb/ui/DialogButtons.h"
#include "confdb/ui/LoadConfForm.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectDbForm::TSelectDbForm(TLoadConfForm &loadConfForm, TDelRecordForm &delRecordForm, const QString &programFolder,
                             QWidget *parent)
    : TSelectDbForm(programFolder, parent)
{
    // The forms are kept by address and not owned, so both must outlive the picker.
    loadConfForm_ = &loadConfForm;
    delRecordForm_ = &delRecordForm;
}

TSelectDbForm::TSelectDbForm(const QString &programFolder, QWidget *parent)
    : QDialog(parent),
      programFolder_(programFolder),
      formLayout_(new QVBoxLayout(this)),
      LoadDbBox(NamedWidget<QListWidget>("LoadDbBox")),
      Ok(DialogButton("Ok", QStringLiteral("&Ok"))),
      Cancel(DialogButton("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Select a Configuration Database"));
    SetInitialSize(*this, QSize(340, 367));
    LoadDbBox->setSelectionMode(QAbstractItemView::SingleSelection);

    formLayout_->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    formLayout_->addWidget(LoadDbBox, 1);
    formLayout_->addLayout(ButtonRow({Ok, Cancel}));

    connect(Ok, &QPushButton::clicked, this, &TSelectDbForm::OkClick);
    connect(LoadDbBox, &QListWidget::itemDoubleClicked, this, &TSelectDbForm::LoadDbBoxDblClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus alone would make an entry current without choosing it, so it looked chosen and was not.
    connect(LoadDbBox, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // `current` is null when the list loses its current entry, as on clear(). In other
        // selection modes, moving through the list must not change what is selected.
        if (current && LoadDbBox->selectionMode() == QAbstractItemView::SingleSelection)
            current->setSelected(true);
    });
}

void TSelectDbForm::setMode(PickMode mode)
{
    mode_ = mode;
}

TSelectDbForm::PickMode TSelectDbForm::mode() const
{
    return mode_;
}

int TSelectDbForm::ShowModal()
{
    // Refilled at each showing, so databases added or removed since the last one are seen; the
    // earlier choice is lost with it.
    RefillDatabases();
    return ExecModal(*this);
}

void TSelectDbForm::RefillDatabases()
{
    LoadDbBox->clear();
    LoadDbBox->addItems(ListConfigDatabases(programFolder_));
    if (LoadDbBox->count() > 0)
        LoadDbBox->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void TSelectDbForm::OkClick()
{
    const std::optional<QString> database = chosenDatabase();
    accept();
    // The delete form is held as a TLoadConfForm, so one call serves both modes.
    TLoadConfForm &recordForm = mode_ == PickMode::Load ? *loadConfForm_ : *delRecordForm_;
    recordForm.ShowModal(database);
}

void TSelectDbForm::LoadDbBoxDblClick()
{
    // Goes through the virtual OkClick, so a derived dialog's own action runs on a double click
    // too.
    OkClick();
}

QStringList TSelectDbForm::ChosenDatabases() const
{
    QStringList chosen;
    // Walking the rows keeps list order, whatever order the entries were selected in.
    for (int row = 0; row < LoadDbBox->count(); ++row) {
        if (LoadDbBox->item(row)->isSelected())
            chosen << LoadDbBox->item(row)->text();
    }
    return chosen;
}

std::optional<QString> TSelectDbForm::chosenDatabase() const
{
    const QStringList chosen = ChosenDatabases();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

void TSelectDbForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked out and both Enter keys count;
    // Shift+Enter or Ctrl+Enter goes to QDialog. A plain Enter is kept from QDialog, which would
    // click its current default button instead.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (ChosenDatabases().isEmpty())
        ShowMessage(NoDatabaseChosenMessage());
    else
        OkClick();
}

void TSelectDbForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
