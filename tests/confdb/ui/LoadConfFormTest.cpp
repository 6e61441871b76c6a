/*
 * Drives the load dialog over real SQLite files and checks what a chosen record does to the pane,
 * the picture view and the topology path. Showing the dialog fills the list; Ok or a double click
 * then reads the record, puts its text in the pane and passes any picture through outfile.jpg to
 * the view. Once a record is chosen, the old pane text is lost even if the database has gone,
 * while Cancel or an empty choice keeps it. Several tests change the files between listing and
 * loading to reach those cases.
 */
#include "RecordUiTesting.h"

#include "confdb/RecordOperations.h"
#include "confdb/ui/LoadConfForm.h"
#include "workspace/topology/TopologyPicture.h"

#include <QPushButton>

namespace {

class LoadConfFormTest : public RecordUiTest {
protected:
    // Without picture bytes the path is empty and the record is saved with no picture. Otherwise
    // the bytes go through saved.jpg in the scratch directory, which each call overwrites.
    void saveRecord(const QByteArray &name, const QByteArray &text, const QByteArray &pictureBytes = {})
    {
        const QString path = pictureBytes.isEmpty() ? QString() : pictureFile("saved.jpg", pictureBytes);
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, path).outcome, SaveOutcome::Saved);
    }

    // An empty optional stands for no database chosen. As the modal showing is captured, the
    // dialog is shown again as an ordinary window so that it can be clicked.
    void showFor(const std::optional<QString> &database)
    {
        dialog.ShowModal(database);
        dialog.show();
    }

    QListWidget &list() { return Find<QListWidget>(dialog, "LoadConfBox"); }

    // Goes through real clicks on the entry and the button, so it also covers their wiring; tests
    // that call OkClick skip that.
    void chooseAndLoad(const QString &name)
    {
        ClickEntry(list(), name);
        QTest::mouseClick(&Find<QPushButton>(dialog, "Ok"), Qt::LeftButton);
    }

    // Built after the base's pane, picture and path and destroyed before them, as the workspace
    // refers to them.
    TLoadConfForm dialog{workspace()};
};

TEST_F(LoadConfFormTest, HasItsCaptionSizeAndControls)
{
    EXPECT_EQ(dialog.windowTitle(), "Load a Configuration Record  From Database");
    EXPECT_EQ(dialog.size(), QSize(340, 367));
    EXPECT_EQ(list().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(Find<QPushButton>(dialog, "Ok").text(), "&Ok");
    EXPECT_EQ(Find<QPushButton>(dialog, "Cancel").text(), "&Cancel");
}

TEST_F(LoadConfFormTest, ShowingListsTheRecordsInStoredOrderTellingApartANameSavedTwice)
{
    saveRecord("core", "one");
    saveRecord("edge", "two");
    saveRecord("core", "three");
    showFor("ConfDB");

    // Only the shared name gets an id and size. The ids are 1 and 3 because "edge" took 2, and the
    // sizes are those of "one" and "three".
    EXPECT_EQ(Entries(list()), (QStringList{"core (id 1, 3 bytes)", "edge", "core (id 3, 5 bytes)"}));
    EXPECT_EQ(modal.shown, QStringList{"TLoadConfForm"});
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(LoadConfFormTest, NoDatabaseChosenGivesAnEmptyListSilently)
{
    saveRecord("core", "one");
    showFor(std::nullopt);

    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(capture.messages.isEmpty());
}

// A way to leave a database that cannot be listed, with the message expected for it.
struct UnlistableCase {
    const char *label;
    const char *database;
    const char *fileContent;  // nullptr: no file of that name
    bool removeFolder;
    const char *message;      // nullptr: silent
};

class UnlistableDatabases : public LoadConfFormTest, public ::testing::WithParamInterface<UnlistableCase> {};

TEST_P(UnlistableDatabases, GiveAnEmptyList)
{
    const UnlistableCase &c = GetParam();
    // Tests the pointer and not the text: "" still writes a file of zero bytes, while nullptr
    // writes none.
    if (c.fileContent)
        folder.write(QStringLiteral("ConfDB/%1.db").arg(c.database), c.fileContent);
    if (c.removeFolder)
        QDir(folder.filePath("ConfDB")).removeRecursively();
    // Taken after the files are arranged and before the dialog opens one, so the comparison at the
    // end catches a database created merely by listing.
    const QStringList databases = ListConfigDatabases(folder.path());
    showFor(QString::fromLatin1(c.database));

    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(capture.messages, c.message ? QStringList{c.message} : QStringList{});
    EXPECT_EQ(ListConfigDatabases(folder.path()), databases) << "listing made a database";
}

// A file that exists but holds no records table, or is no database at all, is silent; a missing
// file or folder is told.
INSTANTIATE_TEST_SUITE_P(
    Files, UnlistableDatabases,
    ::testing::Values(UnlistableCase{"EmptyFile", "R1", "", false, nullptr},
                      UnlistableCase{"NotADatabase", "R1", "hostname R1\n", false, nullptr},
                      UnlistableCase{"MissingFile", "R2", nullptr, false,
                                     "Configuration database does not exit or an error occured!"},
                      UnlistableCase{"FolderGone", "ConfDB", nullptr, true,
                                     "Configuration database does not exit or an error occured!"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LoadConfFormTest, LoadReplacesTheTextAndShowsTheStoredPictureThroughOutfile)
{
    const QByteArray blue = JpegOf(Qt::blue);
    saveRecord("core", "hostname R1\ninterface Gi0/1", blue);
    // A load with a picture is expected to leave this path as it is; only a record without one
    // clears it.
    topologyFile = "/maps/opened.jpg";
    pane.setConfigurationText("previous text");
    showFor("ConfDB");
    chooseAndLoad("core");

    EXPECT_EQ(pane.configurationText(), "hostname R1\ninterface Gi0/1");
    EXPECT_TRUE(ShowsColour(picture, Qt::blue));
    // Equal bytes show that the stored picture was written out as it was and not encoded again.
    EXPECT_EQ(outfileBytes(), blue);
    EXPECT_EQ(topologyFile, "/maps/opened.jpg");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(capture.messages.isEmpty());
}

// A bitmap opened as "MAP.BMP" is stored as it is; loading names it "outfile.jpg".
TEST_F(LoadConfFormTest, StoredBitmapIsShownThoughItsScratchFileIsNamedJpg)
{
    // The view must find the format from the content, as the file name's ending says JPEG.
    const QByteArray bitmap = PictureOf(Qt::green, "BMP");
    saveRecord("bitmap", "hostname R4", bitmap);
    showFor("ConfDB");
    chooseAndLoad("bitmap");

    EXPECT_EQ(outfileBytes(), bitmap);
    EXPECT_TRUE(ShowsColour(picture, Qt::green));
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(LoadConfFormTest, RecordWithoutPictureClearsThePictureAndTheFileASaveWouldStore)
{
    // A picture on view and its path are set first, so that the load has something to clear.
    topologyFile = pictureFile("shown.jpg", JpegOf(Qt::red));
    picture.showPicture(topologyFile);
    saveRecord("plain", "hostname R2");
    showFor("ConfDB");
    chooseAndLoad("plain");

    EXPECT_EQ(pane.configurationText(), "hostname R2");
    EXPECT_FALSE(picture.hasPicture());
    EXPECT_EQ(topologyFile, "");
}

TEST_F(LoadConfFormTest, EachEntryOfANameSavedTwiceLoadsItsOwnRecord)
{
    saveRecord("core", "earlier");
    saveRecord("core", "later");
    // Loading row 1 before row 0 makes the second load replace the first one's text. A lookup by
    // name alone would give the same text for both rows.
    for (const int row : {1, 0}) {
        // Each load closes the dialog, so it is shown and listed again for every row.
        showFor("ConfDB");
        list().setCurrentRow(row);
        dialog.OkClick();
        EXPECT_EQ(pane.configurationText(), row == 0 ? "earlier" : "later") << "row " << row;
    }
}

TEST_F(LoadConfFormTest, ABackupRecordIsReadFromItsOwnDatabase)
{
    // The same name with another text shows which database the load read from.
    saveRecord("Backup_2026-12-15 14:03:07", "default database");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_2026-12-15 14:03:07", "from the device");
    showFor("R1");
    DoubleClickEntry(list(), "Backup_2026-12-15 14:03:07");

    EXPECT_EQ(pane.configurationText(), "from the device");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoadConfFormTest, NoRecordChosenIsToldAndTheTextStays)
{
    saveRecord("core", "one");
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    dialog.OkClick();

    EXPECT_EQ(capture.messages, QStringList{"Please select a configuration record!"});
    EXPECT_EQ(pane.configurationText(), "work in progress");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoadConfFormTest, RecordDeletedSinceListingClosesTheDialogWithAnEmptyPane)
{
    saveRecord("core", "one");
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    // Deletes behind the dialog's back, so the list still offers the record. Database and table
    // are intact and the query merely finds nothing, which closes the dialog; a missing table or
    // file leaves it open.
    ASSERT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "core").status.outcome, DbOutcome::Done);
    chooseAndLoad("core");

    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(capture.messages.isEmpty());
}

// What went since listing: the database folder, or only the database file.
class LoadDatabaseGoneSinceListing : public LoadConfFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(LoadDatabaseGoneSinceListing, IsToldAndTheDialogStaysWithTheEmptiedPaneAndNoNewFile)
{
    saveRecord("core", "one");
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    if (std::string(GetParam()) == "Folder")
        QDir(folder.filePath("ConfDB")).removeRecursively();
    else
        ASSERT_TRUE(QFile::remove(folder.dbPath("ConfDB")));
    chooseAndLoad("core");

    EXPECT_EQ(capture.messages, QStringList{"Configuration database does not exit or an error occured!"});
    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_TRUE(dialog.isVisible());
    // Opening with SQLite's default flags would have created the missing file.
    EXPECT_FALSE(folder.exists("ConfDB/ConfDB.db"));
}

INSTANTIATE_TEST_SUITE_P(What, LoadDatabaseGoneSinceListing, ::testing::Values("Folder", "File"));

TEST_F(LoadConfFormTest, TableGoneSinceListingStaysSilentWithTheEmptiedPane)
{
    saveRecord("core", "one");
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    // Zero bytes are a valid empty SQLite database, so the open succeeds and only the table is
    // missing.
    folder.write("ConfDB/ConfDB.db", {});
    chooseAndLoad("core");

    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_EQ(pane.configurationText(), "");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoadConfFormTest, PictureThatCannotBeDecodedThrowsWithTheTextAlreadyInThePane)
{
    picture.showPicture(pictureFile("shown.jpg", JpegOf(Qt::red)));
    // Saving does not decode the picture, so these bytes are stored and the failure comes only on
    // loading.
    saveRecord("broken", "hostname R3", "not a picture at all");
    showFor("ConfDB");
    list().setCurrentRow(0);

    // Called directly and not by a click, as Qt does not support exceptions thrown through its
    // event handling.
    EXPECT_THROW(dialog.OkClick(), PictureError);
    EXPECT_EQ(pane.configurationText(), "hostname R3");
    // The picture shown before stays, although the text beside it is already the new record's.
    EXPECT_TRUE(ShowsColour(picture, Qt::red));
}

// Names that a careless lookup would match by pattern, quote badly, or lose in decoding.
class AwkwardNames : public LoadConfFormTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(AwkwardNames, LoadTheirOwnRecord)
{
    // The last two names differ only in encoding: a lone \xE9 is not valid UTF-8 and decodes to a
    // replacement character, so its displayed text cannot be turned back into the stored name.
    const QList<QByteArray> names = {"100%", "100", "1000", "%", "a_b", "axb", "it's", "say \"hi\"",
                                     "'; drop table ConfigRecord; --", "caf\xE9", "caf\xC3\xA9"};
    for (const QByteArray &name : names)
        saveRecord(name, "text of " + name);
    showFor("ConfDB");
    const QByteArray wanted = GetParam();
    // Chosen by row, since a search by text would miss the name that does not decode. Rows follow
    // the saving order, so the index in the list of names is the row.
    list().setCurrentRow(static_cast<int>(names.indexOf(wanted)));
    dialog.OkClick();

    EXPECT_EQ(pane.configurationText(), QString::fromUtf8("text of " + wanted));
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNames,
                         ::testing::Values("100%", "%", "a_b", "it's", "say \"hi\"", "'; drop table ConfigRecord; --",
                                           "caf\xE9", "caf\xC3\xA9"));

TEST_F(LoadConfFormTest, CancelClosesWithoutTouchingThePane)
{
    saveRecord("core", "one");
    pane.setConfigurationText("work in progress");
    showFor("ConfDB");
    // With a record chosen, a Cancel that loaded anyway would change the pane.
    list().setCurrentRow(0);
    QTest::mouseClick(&Find<QPushButton>(dialog, "Cancel"), Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(pane.configurationText(), "work in progress");
}

} // namespace
