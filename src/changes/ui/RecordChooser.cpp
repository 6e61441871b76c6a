/*
 * Fills a list with the records of the database chosen in the box above it, and reports choices
 * through two signals. New databases pass through showDatabase, which remembers the name it listed
 * and skips reading the same one twice. Changes made by the code itself run with the widgets'
 * signals blocked, so they don't re-enter showDatabase; chooseRow then emits recordChosen by hand.
 * setDatabases and showDatabase emit nothing themselves, so a caller that wants a record chosen
 * does that afterwards.
 */
#include "changes/ui/RecordChooser.h"

#include "changes/ui/CompareMessages.h"
#include "confdb/RecordEntries.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int StoredNameRole = Qt::UserRole + 1;

} // namespace

QString ChosenRecord::label() const
{
    return database + QStringLiteral(" / ") + QString::fromUtf8(name);
}

RecordChooser::RecordChooser(const QString &title, const QString &programFolder, const QString &objectPrefix,
                             QWidget *parent)
    : QGroupBox(title, parent),
      programFolder_(programFolder),
      databaseBox_(NamedWidget<QComboBox>((objectPrefix + QStringLiteral("Database")).toLatin1().constData())),
      recordList_(NamedWidget<QListWidget>((objectPrefix + QStringLiteral("Records")).toLatin1().constData()))
{
    recordList_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(databaseBox_);
    layout->addWidget(recordList_, 1);

    connect(databaseBox_, &QComboBox::currentTextChanged, this, [this](const QString &database) {
        showDatabase(database);
        emit databaseChosen();
    });
    connect(recordList_, &QListWidget::itemSelectionChanged, this, &RecordChooser::recordChosen);
}

void RecordChooser::setDatabases(const QStringList &databases)
{
    const QString kept = database();
    {
        const QSignalBlocker blocker(databaseBox_);
        databaseBox_->clear();
        databaseBox_->addItems(databases);
        // A database no longer listed gives index -1, which becomes 0, the first one.
        databaseBox_->setCurrentIndex(std::max(0, static_cast<int>(databases.indexOf(kept))));
    }
    // Forgetting the listed name makes showDatabase read the records anew even if the database is
    // the same.
    listedDatabase_.clear();
    showDatabase(database());
}

void RecordChooser::showDatabase(const QString &database)
{
    if (database == listedDatabase_ && !database.isEmpty())
        return;
    {
        const QSignalBlocker blocker(databaseBox_);
        databaseBox_->setCurrentText(database);
    }
    listedDatabase_ = database;
    listRecords();
}

QString RecordChooser::database() const
{
    return databaseBox_->currentText();
}

void RecordChooser::listRecords()
{
    // Emptying the list drops the selection without emitting recordChosen.
    const QSignalBlocker blocker(recordList_);
    recordList_->clear();
    if (listedDatabase_.isEmpty())
        return;
    const RecordSummariesResult result = ListRecordSummaries(programFolder_, listedDatabase_);
    const QList<RecordListEntry> listed = RecordListEntries(result.records);
    // Relies on one listed entry per record, in the same order.
    for (qsizetype row = 0; row < result.records.size(); ++row) {
        const RecordSummary &record = result.records[row];
        auto *entry = new QListWidgetItem(listed[row].text, recordList_);
        entry->setData(IdRole, record.id);
        entry->setData(StoredNameRole, record.name);
        entry->setToolTip(QStringLiteral("%L1 bytes").arg(record.textBytes));
    }
    // Told last, so the records that could be read are already listed.
    if (const std::optional<QString> message = RecordSummariesMessage(result))
        ShowMessage(*message);
}

std::optional<ChosenRecord> RecordChooser::chosenRecord() const
{
    const QList<QListWidgetItem *> chosen = recordList_->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    return ChosenRecord{listedDatabase_, chosen.front()->data(IdRole).toLongLong(),
                        chosen.front()->data(StoredNameRole).toByteArray()};
}

// An empty list gives row -1, which chooseRow takes as no choice.
void RecordChooser::chooseLatestRecord()
{
    chooseRow(recordList_->count() - 1);
}

void RecordChooser::chooseRecordBefore(qint64 id)
{
    // The list is in the order of storing, so the one before is the row above.
    for (int row = 0; row < recordList_->count(); ++row) {
        if (recordList_->item(row)->data(IdRole).toLongLong() == id) {
            // The first record has none before it: row 0 gives -1 and clears the choice, as does
            // an unknown id below.
            chooseRow(row - 1);
            return;
        }
    }
    chooseRow(-1);
}

// Blocking hides the steps between the old and the new choice, and the one signal at the end comes
// even when the row is unchanged or -1.
void RecordChooser::chooseRow(int row)
{
    {
        const QSignalBlocker blocker(recordList_);
        recordList_->clearSelection();
        recordList_->setCurrentRow(row);
        if (row >= 0)
            recordList_->scrollToItem(recordList_->item(row));
    }
    emit recordChosen();
}
