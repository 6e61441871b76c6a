/*
 * Drives the delete dialog over real SQLite files in a temporary program folder, and compares its
 * list, messages and questions with what the database still holds. A test saves its records, shows
 * the dialog for one database, and then clicks an entry. The list is filled when the dialog is
 * shown and again after a delete, so a test can change the files in between to make the list
 * stale. In the cases that check it, the dialog stays open after the click, whether or not a
 * record was deleted.
 */
#include "RecordUiTesting.h"

#include "confdb/RecordOperations.h"
#include "confdb/ui/DelRecordForm.h"

#include <QPushButton>

namespace {

class DelRecordFormTest : public RecordUiTest {
protected:
    // Each test starts with a new default database, so ids follow the order of the saves: the
    // third record saved gets id 3.
    void saveRecord(const QByteArray &name, const QByteArray &text)
    {
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, {}).outcome, SaveOutcome::Saved);
    }

    // The modal showing is captured and returns at once, so the dialog is then shown as an
    // ordinary window for the mouse events and the visibility checks.
    void showFor(const QString &database)
    {
        dialog.ShowModal(database);
        dialog.show();
    }

    QListWidget &list() { return Find<QListWidget>(dialog, "LoadConfBox"); }

    // Reads the names from the database again, so a refilled list cannot hide a record that was
    // not deleted.
    QStringList namesIn(const QString &database) const
    {
        QStringList names;
        for (const QByteArray &name : ListRecordNames(folder.path(), database).names)
            names << QString::fromUtf8(name);
        return names;
    }

    // The base class builds the pane, picture and path before this dialog and destroys them after
    // it, so the workspace stays valid for as long as the dialog uses it.
    TDelRecordForm dialog{workspace()};
};

TEST_F(DelRecordFormTest, HasTheLoadDialogsLayoutUnderItsOwnCaption)
{
    EXPECT_EQ(dialog.windowTitle(), "Delete a Configuration Record In Database");
    EXPECT_EQ(dialog.size(), QSize(340, 367));
    EXPECT_EQ(list().selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(DelRecordFormTest, OkDeletesTheChosenRecordTellsItAndStaysWithTheListRefilled)
{
    saveRecord("core", "one");
    saveRecord("edge", "two");
    // Only there to show that a delete leaves the pane alone.
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    ClickEntry(list(), "core");
    QTest::mouseClick(&Find<QPushButton>(dialog, "Ok"), Qt::LeftButton);

    EXPECT_TRUE(questions.asked.isEmpty()) << "a name of one record is deleted without a question";
    EXPECT_EQ(capture.messages, QStringList{"Record core has been deleted!"});
    EXPECT_EQ(Entries(list()), QStringList{"edge"});
    EXPECT_EQ(namesIn("ConfDB"), QStringList{"edge"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(pane.configurationText(), "work in progress");
}

struct SharedNameCase {
    const char *label;
    int answer;  // 0: Cancel, 1: Delete
    QStringList entriesAfter;
    QStringList messages;
};

// GoogleTest finds this by argument lookup and prints the label in failures.
void PrintTo(const SharedNameCase &c, std::ostream *out)
{
    *out << c.label;
}

class SharedNameDeletes : public DelRecordFormTest, public ::testing::WithParamInterface<SharedNameCase> {};

TEST_P(SharedNameDeletes, AskFirstAndTakeOnlyTheChosenRecord)
{
    saveRecord("core", "one");
    saveRecord("edge", "two");
    saveRecord("core", "three");
    showFor("ConfDB");
    const int answer = GetParam().answer;
    // The answer is an index into the offered buttons, so 0 is Cancel and 1 is Delete.
    questions.answers.push_back([answer](const QStringList &) { return answer; });
    // The third save has id 3 and the text "three", which is 5 bytes long; the first "core" is id
    // 1 with 3 bytes.
    DoubleClickEntry(list(), "core (id 3, 5 bytes)");

    EXPECT_EQ(questions.asked,
              QStringList{"2 records are named core: delete only the chosen one, core (id 3, 5 bytes)?"});
    EXPECT_EQ(questions.offered, QList<QStringList>{(QStringList{"&Cancel", "&Delete"})});
    EXPECT_EQ(Entries(list()), GetParam().entriesAfter);
    EXPECT_EQ(capture.messages, GetParam().messages);
    EXPECT_TRUE(dialog.isVisible());
}

// An entry carries its id and size only while its name is shared: once record 3 is gone, the other
// one is listed as plain "core".
INSTANTIATE_TEST_SUITE_P(
    Answers, SharedNameDeletes,
    ::testing::Values(
        SharedNameCase{"Cancel", 0, {"core (id 1, 3 bytes)", "edge", "core (id 3, 5 bytes)"}, {}},
        SharedNameCase{"Delete", 1, {"core", "edge"}, {"Record core (id 3, 5 bytes) has been deleted!"}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(DelRecordFormTest, DoubleClickDeletesAtOnce)
{
    saveRecord("core", "one");
    saveRecord("edge", "two");
    showFor("ConfDB");
    DoubleClickEntry(list(), "edge");

    EXPECT_EQ(capture.messages, QStringList{"Record edge has been deleted!"});
    EXPECT_EQ(Entries(list()), QStringList{"core"});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DelRecordFormTest, NoRecordChosenIsTold)
{
    saveRecord("core", "one");
    showFor("ConfDB");
    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Please select a configuration record!"});
    EXPECT_EQ(namesIn("ConfDB"), QStringList{"core"});
}

TEST_F(DelRecordFormTest, ABackupRecordIsDeletedFromItsOwnDatabaseOnly)
{
    // The same name in the default database would be the one to vanish if the delete went to the
    // wrong file.
    saveRecord("Backup_2026-12-15 14:03:07", "default database");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_2026-12-15 14:03:07", "from the device");
    folder.addBackup("R1", "Backup_2026-12-16 14:03:07", "from the device");
    showFor("R1");
    DoubleClickEntry(list(), "Backup_2026-12-15 14:03:07");

    EXPECT_EQ(namesIn("R1"), QStringList{"Backup_2026-12-16 14:03:07"});
    EXPECT_EQ(namesIn("ConfDB"), QStringList{"Backup_2026-12-15 14:03:07"});
}

// What went since listing: the database folder, or only the database file.
class DeleteDatabaseGoneSinceListing : public DelRecordFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DeleteDatabaseGoneSinceListing, IsToldAndTheDialogStaysWithNoNewFile)
{
    saveRecord("core", "one");
    showFor("ConfDB");
    if (std::string(GetParam()) == "Folder")
        QDir(folder.filePath("ConfDB")).removeRecursively();
    else
        ASSERT_TRUE(QFile::remove(folder.dbPath("ConfDB")));
    DoubleClickEntry(list(), "core");

    EXPECT_EQ(capture.messages, QStringList{"Configuration database does not exit or an error occured!"});
    EXPECT_TRUE(dialog.isVisible());
    // SQLite creates a missing file when it opens one with its default flags, so a careless open
    // would leave a new empty database here.
    EXPECT_FALSE(folder.exists("ConfDB/ConfDB.db"));
}

INSTANTIATE_TEST_SUITE_P(What, DeleteDatabaseGoneSinceListing, ::testing::Values("Folder", "File"));

TEST_F(DelRecordFormTest, TableGoneSinceListingStaysSilent)
{
    saveRecord("core", "one");
    showFor("ConfDB");
    // SQLite accepts a file of zero bytes as an empty database, so it opens but has no table. This
    // case is silent, unlike a missing file.
    folder.write("ConfDB/ConfDB.db", {});
    DoubleClickEntry(list(), "core");

    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

// Names that a delete by pattern would take along with the chosen one.
class AwkwardNamesDeleted : public DelRecordFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(AwkwardNamesDeleted, TakeNoOtherRecordAlong)
{
    // As a LIKE pattern "%" would match all eight names, "100%" also "100" and "1000", and "a_b"
    // also "axb". The quotes test how the name gets into the statement.
    const QStringList names = {"100%", "100", "1000", "%", "a_b", "axb", "it's", "say \"hi\""};
    for (const QString &name : names)
        saveRecord(name.toUtf8(), "text");
    showFor("ConfDB");
    const QString wanted = QString::fromUtf8(GetParam());
    DoubleClickEntry(list(), wanted);

    // The names are all different, so this takes out one entry and keeps the saving order that the
    // database is expected to return.
    QStringList remaining = names;
    remaining.removeAll(wanted);
    EXPECT_EQ(namesIn("ConfDB"), remaining);
    EXPECT_EQ(capture.messages, QStringList{"Record " + wanted + " has been deleted!"});
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNamesDeleted, ::testing::Values("100%", "%", "a_b", "it's", "say \"hi\""));

} // namespace
