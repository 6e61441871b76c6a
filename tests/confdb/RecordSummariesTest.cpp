/*
 * Checks the listing of records as id, name and text size, and loading a record by its id, where a
 * name alone could not tell two records apart. The tests fill the default database through saves
 * and backup databases through direct inserts, then compare whole lists or loaded texts. The last
 * group runs the listing, the load and the search for a previous backup on names that give no
 * usable database, and expects the same failure from all three.
 */
#include "LoadedText.h"
#include "TestFolder.h"

#include "confdb/BackupTargets.h"
#include "confdb/RecordOperations.h"
#include "confdb/RecordSummaries.h"

#include <gtest/gtest.h>

// Beside the struct, where QList's comparison and gtest's printer find them.
static bool operator==(const RecordSummary &a, const RecordSummary &b)
{
    return a.id == b.id && a.name == b.name && a.textBytes == b.textBytes;
}

static void PrintTo(const RecordSummary &s, std::ostream *out)
{
    *out << "{" << s.id << ", " << s.name.toStdString() << ", " << s.textBytes << "}";
}

namespace {

class RecordSummariesTest : public ::testing::Test {
protected:
    void save(const QByteArray &name, const QByteArray &text)
    {
        ASSERT_EQ(SaveConfigRecord(folder.path(), name, text, {}).outcome, SaveOutcome::Saved);
    }

    // EXPECT records a failed listing but still returns its records, so the calling test goes on
    // to its own comparison.
    QList<RecordSummary> summaries(const QString &database)
    {
        const RecordSummariesResult result = ListRecordSummaries(folder.path(), database);
        EXPECT_TRUE(result.status.done()) << result.status.detail.toStdString();
        return result.records;
    }

    TestFolder folder;
};

TEST_F(RecordSummariesTest, DefaultDatabaseGivesIdsNamesAndBytesOfTheRemainingRecords)
{
    const QByteArray accented = "hostname r\xC3\xA9seau\r\n";  // 18 bytes, 17 characters
    save("dup", "first\n");
    save("gone", "x");
    save("caf\xC3\xA9", accented);
    save("dup", "second text\n");
    ASSERT_EQ(DeleteConfigRecords(folder.path(), "ConfDB", "gone").deletedRows, 1);

    // The four saves take ids 1 to 4, and deleting "gone" leaves a gap at 2 instead of
    // renumbering. Sizes count bytes: "first\n" is 6, and the accented text is 18 because its é
    // takes two bytes in UTF-8.
    EXPECT_EQ(summaries("ConfDB"), (QList<RecordSummary>{
                                       {1, "dup", 6}, {3, "caf\xC3\xA9", 18}, {4, "dup", 12}}));
}

TEST_F(RecordSummariesTest, BackupDatabaseIsReadThroughItsOwnTable)
{
    save("in default", "not listed");
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_1", "a\nb\n");
    folder.addBackup("R1", "Backup_2", "");

    // The backup table numbers its own rows from 1. "a\nb\n" counts 4 bytes with its line ends,
    // and a backup with empty text is still listed, with size 0.
    EXPECT_EQ(summaries("R1"), (QList<RecordSummary>{{1, "Backup_1", 4}, {2, "Backup_2", 0}}));
}

// No rows is a success with an empty list; summaries() checks the status as well.
TEST_F(RecordSummariesTest, EmptyDatabaseHasNoRecords)
{
    EXPECT_TRUE(summaries("ConfDB").isEmpty());
}

// Both rows are called "Backup_1", so loading by name could reach only one of them. The ids from
// the listing reach each one.
TEST_F(RecordSummariesTest, LoadByIdTellsRecordsOfTheSameNameApart)
{
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_1", "older\n");
    folder.addBackup("R1", "Backup_1", "newer\n");

    const QList<RecordSummary> listed = summaries("R1");
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(LoadedText(LoadConfigRecordById(folder.path(), "R1", listed[0].id)), "older\n");
    EXPECT_EQ(LoadedText(LoadConfigRecordById(folder.path(), "R1", listed[1].id)), "newer\n");
}

TEST_F(RecordSummariesTest, LoadByIdFromBackupDataReadsTheBackupsOfTheDefaultDatabase)
{
    // A backup task given the database ConfDB stores there beside the saved records.
    save("saved", "saved text\n");
    // Adds the backup table to the default database file, beside the record saved above.
    folder.createBackupDb("ConfDB");
    folder.addBackup("ConfDB", "Backup_1", "backup text\n");

    // Id 1 exists in both tables, so the id alone does not settle which record is meant.
    // LoadRecordById is told the table, while LoadConfigRecordById takes it from the database name
    // and reads the saved records.
    EXPECT_EQ(LoadedText(LoadRecordById(folder.path(), "ConfDB", RecordTable::BackupData, 1)), "backup text\n");
    EXPECT_EQ(LoadedText(LoadConfigRecordById(folder.path(), "ConfDB", 1)), "saved text\n");
}

TEST_F(RecordSummariesTest, LoadByIdGivesThePicture)
{
    const QByteArray picture("\xFF\xD8\x00picture\xFF\xD9", 11);
    ASSERT_EQ(SaveConfigRecord(folder.path(), "r", "text", folder.write("p.jpg", picture)).outcome,
              SaveOutcome::Saved);

    const LoadResult loaded = LoadConfigRecordById(folder.path(), "ConfDB", 1);

    ASSERT_TRUE(loaded.record);
    EXPECT_EQ(loaded.record->picture, picture);
}

// The only row has id 1, so 0, 2 and -1 all miss. A miss is Done without a record, which callers
// must tell apart from a failed load.
TEST_F(RecordSummariesTest, UnknownIdIsDoneWithoutARecord)
{
    save("r", "text");

    for (const qint64 id : {qint64(0), qint64(2), qint64(-1)}) {
        const LoadResult loaded = LoadConfigRecordById(folder.path(), "ConfDB", id);
        EXPECT_TRUE(loaded.status.done()) << id;
        EXPECT_FALSE(loaded.record) << id;
    }
}

// RecordOperationsTest.cpp has a different struct of this name; the unnamed namespaces let both be
// linked into one program.
struct UnusableCase {
    const char *title;
    const char *database;
    DbOutcome outcome;
};

std::ostream &operator<<(std::ostream &out, const UnusableCase &c) { return out << c.title; }

class UnusableSummaryDatabase : public RecordSummariesTest, public ::testing::WithParamInterface<UnusableCase> {
protected:
    // Makes Other.db for every case, though only NoRecordTable opens it. It is a valid database
    // that lacks both record tables.
    void SetUp() override
    {
        RawDb(folder.dbPath("Other")).exec("CREATE TABLE Other(x); INSERT INTO Other VALUES (1);");
    }
};

TEST_P(UnusableSummaryDatabase, FailsAndMakesNoFile)
{
    const UnusableCase &c = GetParam();
    // Taken after SetUp, so it includes Other.db. The comparison at the end shows whether any of
    // the three calls added or removed a file in ConfDB.
    const QStringList before = QDir(folder.filePath("ConfDB")).entryList(QDir::Files);

    const RecordSummariesResult listed = ListRecordSummaries(folder.path(), c.database);
    EXPECT_EQ(listed.status.outcome, c.outcome);
    EXPECT_FALSE(listed.status.detail.isEmpty());
    EXPECT_TRUE(listed.records.isEmpty());
    const LoadResult loaded = LoadConfigRecordById(folder.path(), c.database, 1);
    EXPECT_EQ(loaded.status.outcome, c.outcome);
    EXPECT_FALSE(loaded.record);
    const PreviousBackupResult previous = FindPreviousBackup(folder.path(), c.database, 2, "Backup_");
    EXPECT_EQ(previous.status.outcome, c.outcome);
    // No id must be given on failure; the status is what tells this apart from a search that ran
    // and found no earlier backup.
    EXPECT_FALSE(previous.id);

    EXPECT_EQ(QDir(folder.filePath("ConfDB")).entryList(QDir::Files), before);
}

INSTANTIATE_TEST_SUITE_P(Databases, UnusableSummaryDatabase,
                         ::testing::Values(UnusableCase{"Missing", "R9", DbOutcome::OpenFailed},
                                           UnusableCase{"NotADatabaseName", "../R9", DbOutcome::OpenFailed},
                                           UnusableCase{"NoRecordTable", "Other", DbOutcome::StatementFailed}),
                         [](const auto &info) { return std::string(info.param.title); });

} // namespace
