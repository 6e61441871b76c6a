/*
 * Lets the user pick two records and opens a window with their differences. The first record is
 * the new side and the second the old one, both in the labels and in the texts handed over. A
 * choice in the first chooser flows on to the second, which moves to the record before it. On the
 * compare button the ignore file is read first, then both records, and the dialog closes only once
 * all of that has succeeded.
 */
#include "changes/ui/CompareRecordsForm.h"

#include "changes/VolatileLines.h"
#include "changes/ui/CompareMessages.h"
#include "changes/ui/CompareResultForm.h"
#include "changes/ui/RecordChooser.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/RecordMessages.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/Modal.h"
#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// The record's text, or none when the user has been told why it could not be read.
std::optional<QByteArray> ReadRecordText(const QString &programFolder, const ChosenRecord &record)
{
    // The text is read by id at the time of the comparison, so a record that has disappeared since
    // the list was filled is reported here.
    const LoadResult result = LoadConfigRecordById(programFolder, record.database, record.id);
    if (const std::optional<QString> message =
            RecordReadMessage(result, record.database, QString::fromUtf8(record.name))) {
        ShowMessage(*message);
        return std::nullopt;
    }
    // After a read that is done, no message means the record is present; RecordReadMessage returns
    // one when it is missing.
    return result.record->text;
}

} // namespace

QStringList ComparableDatabases(const QString &programFolder)
{
    QStringList databases = ListConfigDatabases(programFolder);
    // The default database sorts before all others, which follow by name regardless of case.
    // Comparing the two flags first keeps the order consistent whichever side the default is on.
    std::sort(databases.begin(), databases.end(), [](const QString &a, const QString &b) {
        const bool aIsDefault = a == DefaultDatabaseName;
        const bool bIsDefault = b == DefaultDatabaseName;
        if (aIsDefault != bIsDefault)
            return aIsDefault;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return databases;
}

TCompareRecordsForm::TCompareRecordsForm(const QString &programFolder, QWidget *parent)
    : QDialog(parent),
      programFolder_(programFolder),
      First(new RecordChooser(QStringLiteral("First record"), programFolder, QStringLiteral("First"))),
      Second(new RecordChooser(QStringLiteral("Second record"), programFolder, QStringLiteral("Second"))),
      CompareButton(NamedWidget<QPushButton>("Compare", QStringLiteral("Co&mpare"))),
      Cancel(NamedWidget<QPushButton>("Cancel", QStringLiteral("&Cancel")))
{
    setWindowTitle(QStringLiteral("Compare Records"));
    resize(640, 440);

    auto *explanation = new QLabel(QStringLiteral(
        "Shows what changed from the second record to the first: lines only in the second are removed (\u2212), "
        "lines only in the first are added (+). The second defaults to the record stored just before the first."));
    explanation->setWordWrap(true);

    auto *sides = new QHBoxLayout;
    sides->addWidget(First);
    sides->addWidget(Second);

    CompareButton->setDefault(true);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of Compare.
    Cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CompareButton);
    buttons->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(sides, 1);
    layout->addLayout(buttons);

    // Defaults travel in one direction: a database chosen in First selects its latest record, and
    // a record chosen in First sets Second. Nothing runs back from Second, so the user can change
    // it without disturbing First.
    connect(First, &RecordChooser::databaseChosen, First, &RecordChooser::chooseLatestRecord);
    connect(First, &RecordChooser::recordChosen, this, &TCompareRecordsForm::chooseSecondDefault);
    connect(CompareButton, &QPushButton::clicked, this, &TCompareRecordsForm::CompareClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TCompareRecordsForm::ShowModal()
{
    RefillDatabases();
    return ExecModal(*this);
}

void TCompareRecordsForm::RefillDatabases()
{
    const QStringList databases = ComparableDatabases(programFolder_);
    // Second gets its databases before First, because a record chosen in First makes
    // chooseSecondDefault ask Second to show that record's database.
    Second->setDatabases(databases);
    First->setDatabases(databases);
    First->chooseLatestRecord();
}

void TCompareRecordsForm::chooseSecondDefault()
{
    const std::optional<ChosenRecord> first = First->chosenRecord();
    // Without a record in First there is nothing to go by, and Second keeps what it shows.
    if (!first)
        return;
    // The database has to be shown before the record is chosen, as the id belongs to a record of
    // that database.
    Second->showDatabase(first->database);
    Second->chooseRecordBefore(first->id);
}

void TCompareRecordsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}

TCompareResultForm *TCompareRecordsForm::CompareClick()
{
    const std::optional<ChosenRecord> first = First->chosenRecord();
    const std::optional<ChosenRecord> second = Second->chosenRecord();
    if (!first || !second) {
        ShowMessage(NoRecordChosenMessage());
        return nullptr;
    }
    // Read anew for each comparison, so edits to the ignore file count from the next click. A file
    // that cannot be read or holds a bad expression stops the comparison and leaves the dialog
    // open.
    VolatileLines volatileLines;
    try {
        volatileLines = VolatileLines::FromFile(DiffIgnoreFilePath(programFolder_));
    } catch (const VolatileLinesError &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
        return nullptr;
    }
    const std::optional<QByteArray> newText = ReadRecordText(programFolder_, *first);
    // ReadRecordText has already told the user why, so both early returns stay silent.
    if (!newText)
        return nullptr;
    const std::optional<QByteArray> oldText = ReadRecordText(programFolder_, *second);
    if (!oldText)
        return nullptr;

    // Everything that can send the user back to the choice is behind this point. The dialog is
    // hidden before the result window appears, and that window is given no parent here, so it is
    // not tied to the dialog's lifetime.
    accept();
    auto *window = new TCompareResultForm(second->label(), first->label());
    window->show();
    window->Compare(*oldText, *newText, volatileLines);
    return window;
}
