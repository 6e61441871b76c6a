/*
 * Drives the record picker much as a user does, by mouse clicks and combo box choices, against
 * databases made in a temporary folder. The fixture stores records in ConfDB and R1 before the
 * picker is shown; a test then chooses records or breaks something and presses Compare. The
 * outcome is read from what the form shows, from the messages and errors in capture, and from
 * ResultWindows, which tells whether a result window was opened.
 */
#include "CompareUiTesting.h"

#include "changes/VolatileLines.h"
#include "changes/ui/CompareRecordsForm.h"
#include "confdb/RecordMessages.h"
#include "confdb/RecordOperations.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// The records of R1 as its list shows them.
const QStringList R1Entries{"Backup_1", "Backup_2 (id 2, 23 bytes)", "Backup_2 (id 3, 23 bytes)", "Backup_3"};

class CompareRecordsFormTest : public CompareUiTest {
protected:
    void SetUp() override
    {
        save("core-old", "hostname core\ninterface Vlan1\n ip address 10.0.0.1 255.255.255.0\n");
        save("core", "hostname core\ninterface Vlan1\n ip address 10.0.0.2 255.255.255.0\n");
        ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("R1"));
        // Two records of one name: the list tells them apart by their ids.
        for (const QByteArray name : {"Backup_1", "Backup_2", "Backup_2", "Backup_3"})
            ASSERT_NO_FATAL_FAILURE(folder.addBackup("R1", name, "hostname R1\n! " + name + "\n"));
    }

    void save(const QByteArray &name, const QByteArray &text)
    {
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, {}).outcome, SaveOutcome::Saved);
    }

    // Shows the picker as its command does (the modal showing answered at once) and keeps it up to be used.
    void showPicker()
    {
        form.ShowModal();
        form.show();
    }

    // Widget names are the side, "First" or "Second", and a suffix. The joined name is a
    // temporary, which lives until Find has returned.
    QComboBox &databases(const char *side) { return Find<QComboBox>(form, (QByteArray(side) + "Database").constData()); }
    QListWidget &records(const char *side) { return Find<QListWidget>(form, (QByteArray(side) + "Records").constData()); }

    QStringList databaseEntries(const char *side)
    {
        QStringList entries;
        for (int index = 0; index < databases(side).count(); ++index)
            entries << databases(side).itemText(index);
        return entries;
    }

    // The chosen row of a side's list, -1 for none.
    int chosenRow(const char *side)
    {
        const QList<QListWidgetItem *> chosen = records(side).selectedItems();
        // Goes by the selection, since a list can have a current row with nothing selected.
        return chosen.isEmpty() ? -1 : records(side).row(chosen.front());
    }

    void clickRecord(const char *side, int row)
    {
        QListWidget &list = records(side);
        // Item views take mouse events through the viewport, and visualItemRect is in its
        // coordinates. The picker has to be shown first, so that the rows are laid out.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

    void clickCompare() { QTest::mouseClick(&Find<QPushButton>(form, "Compare"), Qt::LeftButton); }

    // Built before SetUp stores any record, so the form has to read the databases when it is shown
    // rather than in its constructor.
    TCompareRecordsForm form{folder.path()};
};

TEST_F(CompareRecordsFormTest, ListsTheDefaultDatabaseFirstThenTheOthersByName)
{
    // Made in the reverse of the expected order, so a list in order of creation would fail. R1
    // between alpha and zeta shows that case is ignored; by character codes it would come before
    // alpha.
    ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("zeta"));
    ASSERT_NO_FATAL_FAILURE(folder.createBackupDb("alpha"));
    showPicker();

    const QStringList expected{"ConfDB", "alpha", "R1", "zeta"};
    EXPECT_EQ(databaseEntries("First"), expected);
    EXPECT_EQ(databaseEntries("Second"), expected);
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(CompareRecordsFormTest, ShowingChoosesTheLatestRecordAndTheOneStoredBeforeIt)
{
    showPicker();

    EXPECT_EQ(databases("First").currentText(), "ConfDB");
    EXPECT_EQ(Entries(records("First")), (QStringList{"core-old", "core"}));
    EXPECT_EQ(chosenRow("First"), 1);
    EXPECT_EQ(databases("Second").currentText(), "ConfDB");
    EXPECT_EQ(chosenRow("Second"), 0);
}

TEST_F(CompareRecordsFormTest, TheSecondFollowsTheFirstToTheRecordStoredJustBeforeIt)
{
    showPicker();
    databases("First").setCurrentText("R1");
    // Records that share a name carry id and size: "hostname R1\n" is 12 bytes and "! Backup_2\n"
    // 11, which makes 23.
    ASSERT_EQ(Entries(records("First")), R1Entries);
    // Choosing the database chose its latest record, and the second side followed.
    EXPECT_EQ(chosenRow("First"), 3);
    EXPECT_EQ(databases("Second").currentText(), "R1");
    EXPECT_EQ(chosenRow("Second"), 2);

    const struct {
        int first;
        int second;
    } cases[] = {{2, 1}, {1, 0}, {0, -1}, {3, 2}};
    // Rows 2 and 1 have the same name, so the step has to go by the record and not its name. Row 0
    // has nothing stored before it and leaves the second side without a choice; the last step
    // shows that the side follows again after that.
    for (const auto &step : cases) {
        SCOPED_TRACE(step.first);
        clickRecord("First", step.first);
        EXPECT_EQ(chosenRow("First"), step.first);
        EXPECT_EQ(chosenRow("Second"), step.second);
    }
}

TEST_F(CompareRecordsFormTest, AnotherSecondDatabaseListsItsRecordsWithNoneChosen)
{
    showPicker();
    databases("Second").setCurrentText("R1");

    EXPECT_EQ(Entries(records("Second")), R1Entries);
    EXPECT_EQ(chosenRow("Second"), -1);
    EXPECT_EQ(chosenRow("First"), 1);

    clickCompare();
    EXPECT_EQ(capture.messages, QStringList{NoRecordChosenMessage()});
    EXPECT_TRUE(ResultWindows().isEmpty());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(CompareRecordsFormTest, CompareClosesThePickerAndShowsWhatChangedFromTheSecondToTheFirst)
{
    showPicker();
    clickCompare();

    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(ResultWindows().size(), 1);
    TCompareResultForm &window = *ResultWindows().front();
    EXPECT_TRUE(window.isVisible());
    // The second record is the old side and the first the new one. The sign is U+2212, not the
    // hyphen used in the rows below.
    EXPECT_EQ(Find<QLabel>(window, "OldRecord").text(), "\u2212  Second: ConfDB / core-old");
    EXPECT_EQ(Find<QLabel>(window, "NewRecord").text(), "+  First: ConfDB / core");
    // The result may come after the window is up, so counts and rows are read after the wait.
    ASSERT_TRUE(WaitForResult(window));
    EXPECT_EQ(StatusCounts(window), "+1 \u22121");
    const QStringList rows = ShownRows(window);
    // Old number, new number, then the marker and the text: the blank after the minus belongs to
    // the configuration line, which is indented.
    EXPECT_TRUE(rows.contains("3||- ip address 10.0.0.1 255.255.255.0")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("|3|+ ip address 10.0.0.2 255.255.255.0")) << rows.join('\n').toStdString();
    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_TRUE(capture.errors.isEmpty());
}

TEST_F(CompareRecordsFormTest, RecordsDifferingInVolatileLinesOnlyAreIdentical)
{
    // Saved last, so the picker sets it against core, from which it differs in the timestamp line
    // only.
    save("core-new", "! Last configuration change at 10:00:00\nhostname core\ninterface Vlan1\n"
                     " ip address 10.0.0.2 255.255.255.0\n");
    showPicker();
    clickCompare();

    ASSERT_EQ(ResultWindows().size(), 1);
    ASSERT_TRUE(WaitForResult(*ResultWindows().front()));
    EXPECT_EQ(StatusCounts(*ResultWindows().front()), "Identical (ignoring the volatile lines)");
}

// Each failure to read a chosen record is told in the record dialogs' words
// where they have some; the picker stays open, no window opens and nothing is made.
TEST_F(CompareRecordsFormTest, ReadFailuresAreToldAndOpenNothing)
{
    const struct {
        const char *name;
        // Run after the picker has listed the records and before Compare, so the lists are out of
        // date by then.
        std::function<void(TestFolder &)> breakIt;
        QString message;
    } cases[] = {
        {"record deleted since the listing",
         [](TestFolder &folder) { DeleteConfigRecords(folder.path(), "ConfDB", "core-old"); },
         "Configuration record core-old is no longer in database ConfDB!"},
        {"database gone since the listing", [](TestFolder &folder) { QFile::remove(folder.dbPath("ConfDB")); },
         DatabaseNotOpenedMessage()},
        {"database overwritten since the listing",
         [](TestFolder &folder) { folder.write("ConfDB/ConfDB.db", QByteArray(4096, 'x')); },
         DatabaseNotOpenedMessage() + " file is not a database"},
    };
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.name);
        // A fresh folder per case, since each case damages its database. It is declared before the
        // picker and so outlives it.
        TestFolder broken;
        broken.write("DiffIgnore.txt", "^! Last configuration change at\n");
        ASSERT_EQ(SaveConfigRecord(broken.path(), "core-old", "a\n", {}).outcome, SaveOutcome::Saved);
        ASSERT_EQ(SaveConfigRecord(broken.path(), "core", "b\n", {}).outcome, SaveOutcome::Saved);
        TCompareRecordsForm picker(broken.path());
        picker.ShowModal();
        picker.show();
        capture.messages.clear();
        failure.breakIt(broken);

        // Called directly to see the returned pointer, which is null when no window was made.
        EXPECT_EQ(picker.CompareClick(), nullptr);
        EXPECT_EQ(capture.messages, QStringList{failure.message});
        EXPECT_TRUE(ResultWindows().isEmpty());
        EXPECT_TRUE(picker.isVisible());
        // Only the case that removes the file expects it gone: a failed read must not create the
        // database again.
        EXPECT_EQ(broken.exists("ConfDB/ConfDB.db"), QString(failure.name) != "database gone since the listing");
    }
}

TEST_F(CompareRecordsFormTest, DatabasesThatCannotBeListedAreToldAndNotMade)
{
    // The listed name ends at the first dot, so choosing R7 looks for R7.db.
    folder.write("ConfDB/R7.old.db", "listed as R7, which is not there");
    folder.write("ConfDB/R8.db", QByteArray(4096, 'x'));
    showPicker();

    const struct {
        const char *database;
        QString message;
    } cases[] = {{"R7", DatabaseNotOpenedMessage()}, {"R8", DatabaseNotOpenedMessage() + " file is not a database"}};
    for (const auto &database : cases) {
        SCOPED_TRACE(database.database);
        // Cleared for each choice, so the check sees just the message of this one.
        capture.messages.clear();
        databases("Second").setCurrentText(database.database);
        EXPECT_EQ(capture.messages, QStringList{database.message});
        EXPECT_EQ(records("Second").count(), 0);
    }
    EXPECT_FALSE(folder.exists("ConfDB/R7.db"));
}

TEST_F(CompareRecordsFormTest, ABadVolatileLineExpressionIsToldAndNothingIsCompared)
{
    writeIgnoreFile("# timestamps\n^! Last configuration change at\n(unclosed\n");
    QString thrown;
    try {
        // Loading the same file directly gives the expected words, so the form has to pass the
        // message on unchanged.
        VolatileLines::FromFile(DiffIgnoreFilePath(folder.path()));
    } catch (const VolatileLinesError &error) {
        thrown = QString::fromUtf8(error.what());
    }
    ASSERT_FALSE(thrown.isEmpty());
    showPicker();

    clickCompare();
    EXPECT_EQ(capture.errors, QStringList{thrown});
    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_TRUE(ResultWindows().isEmpty());
    EXPECT_TRUE(form.isVisible());
}

} // namespace
