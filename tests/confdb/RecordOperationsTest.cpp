/*
 * Checks saving, listing, loading and deleting records in the default database ConfDB and in
 * backup databases, against real files in a test folder. Most tests save or add rows through the
 * fixture, run an operation, and read the result back through the list or with direct SQL. The
 * later tests turn to which table a database name leads to, and to files that are missing or
 * cannot be used, where a failed operation must leave the folder as it was.
 */
#include "LoadedText.h"
#include "TestFolder.h"

#include "confdb/BackupDatabase.h"
#include "confdb/RecordOperations.h"

#include <gtest/gtest.h>

namespace {

class RecordOperationsTest : public ::testing::Test {
protected:
    // The ASSERT leaves only this helper, not the calling test, which goes on after a failed save
    // with the failure recorded.
    void save(const QByteArray &name, const QByteArray &text, const QString &picture = {})
    {
        const SaveResult result = SaveConfigRecord(folder.path(), name, text, picture);
        ASSERT_EQ(result.outcome, SaveOutcome::Saved) << result.detail.toStdString();
    }

    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns one. Every call thus also checks that the listing succeeded.
    QList<QByteArray> names(const QString &database = "ConfDB")
    {
        const RecordNamesResult result = ListRecordNames(folder.path(), database);
        EXPECT_TRUE(result.status.done()) << result.status.detail.toStdString();
        return result.names;
    }

    // gtest builds a new fixture object for each test, so no rows or ids carry over from one test
    // to the next.
    TestFolder folder;
};

TEST_F(RecordOperationsTest, SavedRecordLoadsBackWithItsPictureBytes)
{
    // The length is given explicitly because the data contains NUL bytes; without it the array
    // would end after the first four bytes.
    const QByteArray picture("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 picture bytes \x00\xFF\xD9", 27);
    save("core1", "hostname core1\r\ninterface Gi0/1\r\n", folder.write("map.jpg", picture));

    const LoadResult loaded = LoadConfigRecord(folder.path(), "ConfDB", "core1");

    ASSERT_TRUE(loaded.status.done());
    ASSERT_TRUE(loaded.record);
    EXPECT_EQ(loaded.record->text, "hostname core1\r\ninterface Gi0/1\r\n");
    EXPECT_EQ(loaded.record->picture, picture);
}

struct PictureCase {
    const char *title;
    const char *file;  // written empty when "empty.jpg"; nullptr: no path at all
};

std::ostream &operator<<(std::ostream &out, const PictureCase &c) { return out << c.title; }

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class SaveWithoutPicture : public RecordOperationsTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(SaveWithoutPicture, StoresNull)
{
    QString path;
    // With no file name the path stays empty. "gone.jpg" gives a path at which nothing is written,
    // and only "empty.jpg" is created.
    if (GetParam().file) {
        path = folder.filePath(GetParam().file);
        if (QByteArray(GetParam().file) == "empty.jpg")
            folder.write(GetParam().file, "");
    }
    save("r", "text", path);

    // Asks SQLite for the type because a zero-length blob would also load as an empty picture;
    // here it would show as "blob".
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select typeof(TpMap) from ConfigRecord"), "null");
    const LoadResult loaded = LoadConfigRecord(folder.path(), "ConfDB", "r");
    ASSERT_TRUE(loaded.record);
    EXPECT_TRUE(loaded.record->picture.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, SaveWithoutPicture,
                         ::testing::Values(PictureCase{"NoPath", nullptr}, PictureCase{"MissingFile", "gone.jpg"},
                                           PictureCase{"EmptyFile", "empty.jpg"}),
                         [](const auto &info) { return std::string(info.param.title); });

// A plain save never replaces: the three saves give three rows, listed in the order they were
// saved. Loading by name picks the earliest match, while deleting by name removes both.
TEST_F(RecordOperationsTest, NameSavedTwiceGivesTwoRowsLoadsTheFirstAndDeletesBoth)
{
    save("dup", "first");
    save("other", "kept");
    save("dup", "second");

    EXPECT_EQ(names(), (QList<QByteArray>{"dup", "other", "dup"}));
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "ConfDB", "dup")), "first");

    const DeleteResult deleted = DeleteConfigRecords(folder.path(), "ConfDB", "dup");
    EXPECT_TRUE(deleted.status.done());
    EXPECT_EQ(deleted.deletedRows, 2);
    EXPECT_EQ(names(), QList<QByteArray>{"other"});
}

// "core" would match "Core" if case were ignored, the padded names if blanks were trimmed, and
// "C%" if the name were used as a LIKE pattern.
TEST_F(RecordOperationsTest, LookupComparesNamesByteForByte)
{
    save("Core", "text");
    for (const QByteArray &other : {QByteArray("core"), QByteArray("Core "), QByteArray(" Core"), QByteArray("C%")}) {
        const LoadResult loaded = LoadConfigRecord(folder.path(), "ConfDB", other);
        // Finding no row is not a failure: the status is Done and the record is absent.
        EXPECT_TRUE(loaded.status.done());
        EXPECT_FALSE(loaded.record) << other.toStdString();
        EXPECT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", other).deletedRows, 0) << other.toStdString();
    }
    EXPECT_EQ(names(), QList<QByteArray>{"Core"});
}

// Names are free text: none of them may change what a statement does.
class UnusualName : public RecordOperationsTest, public ::testing::WithParamInterface<QByteArray> {};

// The neighbour row is there to be hit by mistake. If "%" acted as a pattern, or the quote in "%'
// OR '1'='1" ended the string, the load could return the neighbour's text and the delete would
// count 2 rows instead of 1.
TEST_P(UnusualName, IsStoredWholeAndAddressesOnlyItsOwnRows)
{
    const QByteArray name = GetParam();
    save("neighbour", "neighbour text");
    save(name, "own text");

    EXPECT_EQ(names(), (QList<QByteArray>{"neighbour", name}));
    const LoadResult loaded = LoadConfigRecord(folder.path(), "ConfDB", name);
    ASSERT_TRUE(loaded.record);
    EXPECT_EQ(loaded.record->text, "own text");

    EXPECT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", name).deletedRows, 1);
    EXPECT_EQ(names(), QList<QByteArray>{"neighbour"});
}

// The last name is 103 bytes long and ends in "END", so cutting it at 100 would show in the list.
// The name of three blanks must be kept as it is, without trimming.
INSTANTIATE_TEST_SUITE_P(Names, UnusualName,
                         ::testing::Values(QByteArray("it's"), QByteArray("say \"hi\""), QByteArray("50%"),
                                           QByteArray("%"), QByteArray("_"), QByteArray("%' OR '1'='1"),
                                           QByteArray("x'); DROP TABLE ConfigRecord; --"), QByteArray("   "),
                                           QByteArray("Z\xC3\xBCrich \xE6\xA0\xB8\xE5\xBF\x83"),
                                           QByteArray(100, 'n') + "END"));

TEST_F(RecordOperationsTest, TextAndNameAreStoredUpToTheirFirstNul)
{
    // The lengths take in the NUL and what follows it: 4 + 1 + 6 = 11 and 7 + 1 + 4 = 12. The full
    // bytes thus reach the save, and the cut happens after that.
    save(QByteArray("core\0hidden", 11), QByteArray("visible\0lost", 12));

    EXPECT_EQ(names(), QList<QByteArray>{"core"});
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "ConfDB", "core")), "visible");
}

struct SaveCheckCase {
    const char *title;
    QByteArray name;
    QByteArray text;
    SaveOutcome outcome;
};

std::ostream &operator<<(std::ostream &out, const SaveCheckCase &c) { return out << c.title; }

class SaveChecks : public RecordOperationsTest, public ::testing::WithParamInterface<SaveCheckCase> {};

TEST_P(SaveChecks, EmptyTextIsReportedFirstAndBlanksCount)
{
    EXPECT_EQ(SaveConfigRecord(folder.path(), GetParam().name, GetParam().text, {}).outcome, GetParam().outcome);
    // A refused save must add no row. names() also requires the listing to succeed, so the default
    // database has to be readable even when nothing was saved.
    EXPECT_EQ(names().size(), GetParam().outcome == SaveOutcome::Saved ? 1 : 0);
}

// BothEmpty expects EmptyText, which fixes the order of the checks: text before name. A single
// blank counts as content for both.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SaveChecks,
    ::testing::Values(SaveCheckCase{"BothEmpty", "", "", SaveOutcome::EmptyText},
                      SaveCheckCase{"EmptyText", "n", "", SaveOutcome::EmptyText},
                      SaveCheckCase{"EmptyName", "", "x", SaveOutcome::EmptyName},
                      SaveCheckCase{"BlankName", " ", "x", SaveOutcome::Saved},
                      SaveCheckCase{"BlankText", "n", " ", SaveOutcome::Saved}),
    [](const auto &info) { return std::string(info.param.title); });

// The default database is recognised by its exact spelling. Any difference in case makes the name
// a backup database, whose records come from the backup table.
TEST_F(RecordOperationsTest, LowerCaseConfdbIsABackupDatabase)
{
    folder.createBackupDb("confdb");
    folder.addBackup("confdb", "Backup_1", "text");

    EXPECT_TRUE(ListConfigDatabases(folder.path()).contains("confdb"));
    EXPECT_EQ(names("confdb"), QList<QByteArray>{"Backup_1"});
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "confdb", "Backup_1")), "text");
}

// ConfDB holds both tables here, and the database name alone decides which one is used. The backup
// row must stay out of reach of listing, loading and deleting alike.
TEST_F(RecordOperationsTest, BackupTableInTheDefaultDatabaseIsNeverRead)
{
    save("saved", "text");
    // The file already exists with its record table, so Created refers to the backup table being
    // added, not to a new file.
    EXPECT_EQ(CreateBackupDatabase(folder.path(), "ConfDB").outcome, BackupDatabaseOutcome::Created);
    folder.addBackup("ConfDB", "Backup_1", "backup text");

    EXPECT_EQ(names(), QList<QByteArray>{"saved"});
    EXPECT_FALSE(LoadConfigRecord(folder.path(), "ConfDB", "Backup_1").record);
    EXPECT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "Backup_1").deletedRows, 0);
}

// The second call can open the existing file but fails at making the table, hence TableFailed and
// not OpenFailed.
TEST_F(RecordOperationsTest, BackupDatabaseIsCreatedOnceOnly)
{
    EXPECT_EQ(CreateBackupDatabase(folder.path(), "R1").outcome, BackupDatabaseOutcome::Created);
    const BackupDatabaseResult again = CreateBackupDatabase(folder.path(), "R1");
    EXPECT_EQ(again.outcome, BackupDatabaseOutcome::TableFailed);
    EXPECT_FALSE(again.detail.isEmpty());
}

// Unlike a save to the default database, this call does not make the missing ConfDB folder first.
TEST(BackupDatabaseTest, MissingFolderCannotBeCreatedInto)
{
    TestFolder folder(TestFolder::Bare);
    EXPECT_EQ(CreateBackupDatabase(folder.path(), "R1").outcome, BackupDatabaseOutcome::OpenFailed);
}

// The name "shared" exists in both databases, so a delete that reached the wrong file would show
// in one of the two lists.
TEST_F(RecordOperationsTest, DeleteInABackupDatabaseLeavesOtherDatabasesAlone)
{
    save("shared", "default");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "shared", "backup");
    folder.addBackup("R1", "mine", "backup");

    EXPECT_EQ(DeleteConfigRecords(folder.path(), "R1", "shared").deletedRows, 1);

    EXPECT_EQ(names("R1"), QList<QByteArray>{"mine"});
    EXPECT_EQ(names(), QList<QByteArray>{"shared"});
}

// The list shows a file name only up to its first dot, so R1.old.db appears as "R1". Opening "R1"
// then looks for R1.db, which does not exist.
TEST_F(RecordOperationsTest, DottedFileNameAddressesAnotherFileWhichIsNotThere)
{
    folder.createBackupDb("R1.old");
    folder.addBackup("R1.old", "kept", "text");
    const QByteArray before = folder.read("ConfDB/R1.old.db");

    EXPECT_TRUE(ListConfigDatabases(folder.path()).contains("R1"));
    const RecordNamesResult listed = ListRecordNames(folder.path(), "R1");

    EXPECT_EQ(listed.status.outcome, DbOutcome::OpenFailed);
    EXPECT_TRUE(listed.names.isEmpty());
    // A failed listing must not leave a new empty R1.db behind, as opening with SQLite's create
    // flag would.
    EXPECT_FALSE(folder.exists("ConfDB/R1.db"));
    EXPECT_EQ(folder.read("ConfDB/R1.old.db"), before);
}

struct UnusableCase {
    const char *title;
    DbOutcome outcome;
};

std::ostream &operator<<(std::ostream &out, const UnusableCase &c) { return out << c.title; }

// Names of the folder that give no record table: every operation fails before
// touching the file, and where there is none it makes none.
class UnusableDatabase : public RecordOperationsTest, public ::testing::WithParamInterface<UnusableCase> {
protected:
    // Missing has no branch, since its point is that Bad.db does not exist. The text for
    // NotADatabase is 23 bytes repeated 300 times, 6900 bytes in all, well beyond the 100-byte
    // header of an SQLite file.
    void SetUp() override
    {
        const std::string title = GetParam().title;
        if (title == "NotADatabase")
            folder.write("ConfDB/Bad.db", QByteArray("this is no SQLite file\n").repeated(300));
        else if (title == "EmptyFile")
            folder.write("ConfDB/Bad.db", "");
        else if (title == "NeitherTable")
            RawDb(folder.dbPath("Bad")).exec("CREATE TABLE Other(x); INSERT INTO Other VALUES (1);");
        else if (title == "Folder")
            QDir(folder.path()).mkpath("ConfDB/Bad.db");
    }
};

// Listing, loading and deleting must all report the same outcome, and the file's bytes and
// existence are compared only after all three have run.
TEST_P(UnusableDatabase, FailsWithoutChangingTheFile)
{
    const QByteArray before = folder.read("ConfDB/Bad.db");
    const bool existed = folder.exists("ConfDB/Bad.db");
    const DbOutcome expected = GetParam().outcome;

    const RecordNamesResult listed = ListRecordNames(folder.path(), "Bad");
    EXPECT_EQ(listed.status.outcome, expected);
    EXPECT_TRUE(listed.names.isEmpty());
    EXPECT_FALSE(listed.status.detail.isEmpty());
    EXPECT_EQ(LoadConfigRecord(folder.path(), "Bad", "r").status.outcome, expected);
    EXPECT_EQ(DeleteConfigRecords(folder.path(), "Bad", "r").status.outcome, expected);

    EXPECT_EQ(folder.read("ConfDB/Bad.db"), before);
    EXPECT_EQ(folder.exists("ConfDB/Bad.db"), existed);
}

// SQLite reads a file's content only when a statement needs it, so a file of plain text opens and
// then fails as StatementFailed. A zero-length file counts as a valid empty database and fails
// only because the table is missing. A missing file or a folder already fails at opening.
INSTANTIATE_TEST_SUITE_P(Files, UnusableDatabase,
                         ::testing::Values(UnusableCase{"Missing", DbOutcome::OpenFailed},
                                           UnusableCase{"NotADatabase", DbOutcome::StatementFailed},
                                           UnusableCase{"EmptyFile", DbOutcome::StatementFailed},
                                           UnusableCase{"NeitherTable", DbOutcome::StatementFailed},
                                           UnusableCase{"Folder", DbOutcome::OpenFailed}),
                         [](const auto &info) { return std::string(info.param.title); });

// Reading makes nothing; a save makes the default database whole first.
TEST(RecordOperationsWithoutFolderTest, ReadingFailsToOpenWhileASaveMakesTheDatabase)
{
    TestFolder folder(TestFolder::Bare);
    EXPECT_EQ(ListRecordNames(folder.path(), "ConfDB").status.outcome, DbOutcome::OpenFailed);
    EXPECT_EQ(LoadConfigRecord(folder.path(), "ConfDB", "n").status.outcome, DbOutcome::OpenFailed);
    EXPECT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "n").status.outcome, DbOutcome::OpenFailed);
    // Has to come before the save below, which makes the folder itself.
    EXPECT_FALSE(folder.exists("ConfDB"));

    EXPECT_EQ(SaveConfigRecord(folder.path(), "n", "t", {}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "ConfDB", "n")), "t");
}

} // namespace
