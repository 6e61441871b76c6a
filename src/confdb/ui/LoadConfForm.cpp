/*
 * Shows a database's records in a list and loads the chosen one. ShowModal keeps the database
 * name, fills the list and runs the dialog; each row carries its record's id, stored name and
 * sharing count as item data. Ok and a double click both end in the virtual OkClick, which reads
 * that data back through ChosenRecord, so a derived dialog changes the action by overriding one
 * method.
 */
#include "confdb/ui/LoadConfForm.h"

#include "uikit/DialogPlacement.h"
#include "uikit/NamedWidget.h"
#include "confdb/RecordEntries.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordSummaries.h"
#include "confdb/ui/DialogButtons.h"
#include "confdb/ui/RecordLoad.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Written by RefillRecords and read by ChosenRecord, which must agree on the type kept under each
// role.
constexpr int IdRole = Qt::UserRole;
constexpr int StoredNameRole = Qt::UserRole + 1;
constexpr int SharingRole = Qt::UserRole + 2;

} // namespace

TLoadConfForm::TLoadConfForm(RecordWorkspace workspace, QWidget *parent)
    : QDialog(parent),
      workspace_(std::move(workspace)),
      LoadConfBox(NamedWidget<QListWidget>("LoadConfBox")),
      Ok(DialogButton("Ok", QStringLiteral("&Ok"))),
      Cancel(DialogButton("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Load a Configuration Record  From Database"));
    SetInitialSize(*this, QSize(340, 367));
    LoadConfBox->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogMargin, DialogMargin, DialogMargin, DialogMargin);
    layout->addWidget(LoadConfBox, 1);
    layout->addLayout(ButtonRow({Ok, Cancel}));

    // The call through the member pointer is virtual, so a derived dialog's OkClick runs without a
    // connection of its own.
    connect(Ok, &QPushButton::clicked, this, &TLoadConfForm::OkClick);
    connect(LoadConfBox, &QListWidget::itemDoubleClicked, this, &TLoadConfForm::LoadConfBoxDblClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TLoadConfForm::ShowModal(const std::optional<QString> &database)
{
    // Kept because refilling and loading use it after this call has filled the list.
    database_ = database;
    RefillRecords();
    return ExecModal(*this);
}

void TLoadConfForm::RefillRecords()
{
    LoadConfBox->clear();
    if (!database_)
        return;
    const RecordSummariesResult result = ListRecordSummaries(workspace_.programFolder, *database_);
    // Entries are matched to records by row, so both lists must have the same order and length.
    const QList<RecordListEntry> listed = RecordListEntries(result.records);
    for (qsizetype row = 0; row < result.records.size(); ++row) {
        const RecordSummary &record = result.records[row];
        // Naming the list as parent appends the item and gives the list ownership; clear() deletes
        // it.
        auto *entry = new QListWidgetItem(listed[row].text, LoadConfBox);
        entry->setData(IdRole, record.id);
        entry->setData(StoredNameRole, record.name);
        entry->setData(SharingRole, listed[row].sharing);
    }
    // Comes after the rows, so records read before a failure are listed when the message appears.
    // The message needs only the status, hence the empty names.
    if (const std::optional<QString> message = RecordListMessage(RecordNamesResult{result.status, {}}))
        ShowMessage(*message);
}

void TLoadConfForm::OkClick()
{
    const std::optional<ListedRecord> record = ChosenRecord();
    if (!record) {
        ShowMessage(NoRecordChosenMessage());
        return;
    }
    // The lookup runs before this call returns, so capturing the local record by reference holds.
    LoadRecordIntoWorkspace(workspace_, *this, record->entry, [&] {
        // Without a database the list is empty and no record can be chosen, so the empty fallback
        // name is not reached.
        return LoadConfigRecordById(workspace_.programFolder, database_.value_or(QString()), record->id);
    });
}

void TLoadConfForm::LoadConfBoxDblClick()
{
    OkClick();
}

std::optional<TLoadConfForm::ListedRecord> TLoadConfForm::ChosenRecord() const
{
    const QList<QListWidgetItem *> chosen = LoadConfBox->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    // Single selection allows at most one item, so the front one is the choice.
    const QListWidgetItem &entry = *chosen.front();
    return ListedRecord{entry.data(IdRole).toLongLong(), entry.data(StoredNameRole).toByteArray(), entry.text(),
                        entry.data(SharingRole).toInt()};
}

void TLoadConfForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
