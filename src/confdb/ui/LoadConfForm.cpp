#include "confdb/ui/LoadConfForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "confdb/RecordMessages.h"
#include "confdb/ui/DialogButtons.h"
#include "confdb/ui/RecordLoad.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int StoredNameRole = Qt::UserRole;

} // namespace

TLoadConfForm::TLoadConfForm(RecordWorkspace workspace, QWidget *parent)
    : QDialog(parent),
      workspace_(std::move(workspace)),
      LoadConfBox(NamedWidget<QListWidget>("LoadConfBox")),
      Ok(DialogButton("Ok", QStringLiteral("&Ok"))),
      Cancel(DialogButton("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Load a Configuration Record  From Database"));
    setFixedSize(340, 367);
    LoadConfBox->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->addWidget(LoadConfBox, 1);
    layout->addLayout(ButtonRow({Ok, Cancel}));

    connect(Ok, &QPushButton::clicked, this, &TLoadConfForm::OkClick);
    connect(LoadConfBox, &QListWidget::itemDoubleClicked, this, &TLoadConfForm::LoadConfBoxDblClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TLoadConfForm::ShowModal(const std::optional<QString> &database)
{
    database_ = database;
    RefillRecords();
    return ExecModal(*this);
}

void TLoadConfForm::RefillRecords()
{
    LoadConfBox->clear();
    if (!database_)
        return;
    const RecordNamesResult result = ListRecordNames(workspace_.programFolder, *database_);
    for (const QByteArray &name : result.names) {
        auto *entry = new QListWidgetItem(QString::fromUtf8(name), LoadConfBox);
        entry->setData(StoredNameRole, name);
    }
    if (const std::optional<QString> message = RecordListMessage(result))
        ShowMessage(*message);
}

void TLoadConfForm::OkClick()
{
    const std::optional<QByteArray> recordName = ChosenRecord();
    if (!recordName) {
        ShowMessage(NoRecordChosenMessage());
        return;
    }
    LoadRecordIntoWorkspace(workspace_, *this, QString::fromUtf8(*recordName), [&] {
        return LoadConfigRecord(workspace_.programFolder, database_.value_or(QString()), *recordName);
    });
}

void TLoadConfForm::LoadConfBoxDblClick()
{
    OkClick();
}

std::optional<QByteArray> TLoadConfForm::ChosenRecord() const
{
    const QList<QListWidgetItem *> chosen = LoadConfBox->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front()->data(StoredNameRole).toByteArray();
}

void TLoadConfForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
