/*
 * Checks how the default database and the backup databases come into being: in a new program
 * folder, beside other files, over an empty or foreign file, and when many threads ask at once.
 * Tests start from a TestFolder, often a bare one, call the creating function or a save that
 * depends on it, and then look at the state returned and at the file itself. The repeated rounds
 * use a new folder each time, because the race exists only until the database is there.
 */
#include "LoadedText.h"
#include "TestFolder.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordOperations.h"

#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(DefaultDatabaseTest, FreshInstallGetsAFolderAndADatabaseThatTakesRecords)
{
    TestFolder folder(TestFolder::Bare);

    EXPECT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);

    // Hidden files are listed too, so that a leftover working file beside the database would be
    // noticed.
    EXPECT_EQ(QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"ConfDB.db"});
    ASSERT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "ConfDB", "n")), "text");
    // Fixes the names and the order of the columns, not just the presence of the table.
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select group_concat(name) from pragma_table_info('ConfigRecord')"),
              "id,RecordName,ConfText,TpMap");
}

TEST(DefaultDatabaseTest, ExistingFolderWithoutDatabaseGetsOne)
{
    TestFolder folder(TestFolder::Bare);
    // The folder and another database are there, but ConfDB.db is not; the folder's existence must
    // not be taken for the database's.
    folder.write("ConfDB/R1.db", "");

    EXPECT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);
    EXPECT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
}

// One state in which ConfDB.db may be found, the state EnsureDefaultDatabase must report for it,
// and whether a save works afterwards.
struct ExistingCase {
    const char *kind;
    QByteArray content;  // empty: written by a save
    DefaultDatabaseState state;
    bool takesRecords;
};

std::ostream &operator<<(std::ostream &out, const ExistingCase &c) { return out << c.kind; }

class ExistingDefaultDatabase : public ::testing::TestWithParam<ExistingCase> {};

// A database with the table is left as it is; an empty file (a crash, a full
// disk) is completed instead of being taken as ready; a file that is no
// database is said and never overwritten.
TEST_P(ExistingDefaultDatabase, IsKeptCompletedOrRefused)
{
    TestFolder folder(TestFolder::Bare);
    const ExistingCase &c = GetParam();
    // Only this kind needs a real database, so it is built by the functions themselves; the others
    // are written as plain bytes.
    if (std::string(c.kind) == "WithRecords") {
        ASSERT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);
        ASSERT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
    } else {
        folder.write("ConfDB/ConfDB.db", c.content);
    }
    const QByteArray before = folder.read("ConfDB/ConfDB.db");

    const DefaultDatabaseResult result = EnsureDefaultDatabase(folder.path());

    EXPECT_EQ(result.state, c.state) << result.detail.toStdString();
    // Completing an empty file has to change it, so the bytes are compared only where nothing was
    // to be created.
    if (c.state != DefaultDatabaseState::Created) {
        EXPECT_EQ(folder.read("ConfDB/ConfDB.db"), before);
    }
    // Saves under a name other than "n", so that the record already there in the WithRecords case
    // plays no part. For the file that is no database the save must fail.
    EXPECT_EQ(SaveConfigRecord(folder.path(), "m", "more", {}).outcome == SaveOutcome::Saved, c.takesRecords);
}

// Both the empty and the foreign file exist beforehand, and only the content tells them apart: no
// bytes at all are completed, 4096 bytes without an SQLite header are refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExistingDefaultDatabase,
    ::testing::Values(ExistingCase{"WithRecords", {}, DefaultDatabaseState::AlreadyPresent, true},
                      ExistingCase{"Empty", QByteArray(), DefaultDatabaseState::Created, true},
                      ExistingCase{"NotADatabase", QByteArray(4096, 'x'), DefaultDatabaseState::CreationFailed, false}),
    [](const auto &info) { return std::string(info.param.kind); });

// Saves started together in a new program folder: each makes the default
// database or finds it whole, so none meets a file without its table.
TEST(DefaultDatabaseTest, SavesStartedTogetherInANewFolderAllLand)
{
    constexpr int Savers = 8;
    for (int round = 0; round < 10; ++round) {
        TestFolder folder(TestFolder::Bare);
        std::vector<SaveResult> results(Savers);
        {
            // The threads join when this vector is destroyed at the end of the block, so the
            // results are read only after all saves have ended.
            std::vector<std::jthread> savers;
            for (int saver = 0; saver < Savers; ++saver)
                savers.emplace_back([&, saver] {
                    // Each thread writes only its own element of a vector that is not resized
                    // meanwhile, so no lock is needed. The index is captured by value because the
                    // loop goes on changing it.
                    results[saver] = SaveConfigRecord(folder.path(), "r" + QByteArray::number(saver), "text", {});
                });
        }
        for (const SaveResult &result : results)
            ASSERT_EQ(result.outcome, SaveOutcome::Saved) << "round " << round << ": " << result.detail.toStdString();
        // One row for each of the eight savers: a database replaced by a later thread would have
        // lost the rows saved before.
        EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord"), "8");
        EXPECT_EQ(QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"ConfDB.db"})
            << "no partial file is left behind";
    }
}

// Runs that start together make one new backup database between them.
TEST(DatabaseCreationTest, BackupDatabaseMadeByManyAtOnceIsMadeOnce)
{
    constexpr int Makers = 8;
    for (int round = 0; round < 10; ++round) {
        TestFolder folder;
        // An empty optional means no problem, whether the thread made the database or found it
        // made.
        std::vector<std::optional<QString>> problems(Makers);
        {
            std::vector<std::jthread> makers;
            for (int maker = 0; maker < Makers; ++maker)
                makers.emplace_back([&, maker] { problems[maker] = EnsureBackupDatabase(folder.path(), "Core"); });
        }
        for (const std::optional<QString> &problem : problems)
            ASSERT_FALSE(problem) << "round " << round << ": " << problem->toStdString();
        // The count can be read only if the table exists, and 0 shows it was made without rows.
        EXPECT_EQ(RawDb(folder.dbPath("Core")).scalar("select count(*) from BackupData"), "0");
    }
}

// The wizard's creation refuses a database that has its table already, and
// completes one a crash left empty.
TEST(DatabaseCreationTest, WizardCreationRefusesAWholeDatabaseAndCompletesAnEmptyOne)
{
    TestFolder folder;
    ASSERT_EQ(CreateBackupDatabase(folder.path(), "Core").outcome, BackupDatabaseOutcome::Created);
    // Unlike EnsureBackupDatabase, which accepts a finished database, this call must report that
    // it made nothing.
    EXPECT_EQ(CreateBackupDatabase(folder.path(), "Core").outcome, BackupDatabaseOutcome::TableFailed);

    folder.write("ConfDB/Edge.db", QByteArray());
    EXPECT_EQ(CreateBackupDatabase(folder.path(), "Edge").outcome, BackupDatabaseOutcome::Created);
    EXPECT_EQ(RawDb(folder.dbPath("Edge")).scalar("select count(*) from BackupData"), "0");
}

TEST(DefaultDatabaseTest, MissingProgramFolderIsNotCreated)
{
    TestFolder folder(TestFolder::Bare);
    // Several levels are missing, so creating the path as a whole would show up in the last check.
    const QString missing = folder.filePath("no/such/program");

    const DefaultDatabaseResult result = EnsureDefaultDatabase(missing);

    EXPECT_EQ(result.state, DefaultDatabaseState::CreationFailed);
    // The failure has to come with an explanation, not just the state.
    EXPECT_FALSE(result.detail.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
