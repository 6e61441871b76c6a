#include "LoadedText.h"
#include "TestFolder.h"

#include "confdb/DefaultDatabase.h"
#include "confdb/RecordOperations.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultDatabaseTest, FreshInstallGetsAFolderAndADatabaseThatTakesRecords)
{
    TestFolder folder(TestFolder::Bare);

    EXPECT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);

    EXPECT_EQ(QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"ConfDB.db"});
    ASSERT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(LoadedText(LoadConfigRecord(folder.path(), "ConfDB", "n")), "text");
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select group_concat(name) from pragma_table_info('ConfigRecord')"),
              "id,RecordName,ConfText,TpMap");
}

TEST(DefaultDatabaseTest, ExistingFolderWithoutDatabaseGetsOne)
{
    TestFolder folder(TestFolder::Bare);
    folder.write("ConfDB/R1.db", "");

    EXPECT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);
    EXPECT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
}

class ExistingDefaultDatabase : public ::testing::TestWithParam<const char *> {};

TEST_P(ExistingDefaultDatabase, IsNeverChanged)
{
    TestFolder folder(TestFolder::Bare);
    const std::string kind = GetParam();
    if (kind == "WithRecords") {
        ASSERT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::Created);
        ASSERT_EQ(SaveConfigRecord(folder.path(), "n", "text", {}).outcome, SaveOutcome::Saved);
    } else {
        folder.write("ConfDB/ConfDB.db", kind == "Empty" ? QByteArray() : QByteArray("not a database"));
    }
    const QByteArray before = folder.read("ConfDB/ConfDB.db");

    EXPECT_EQ(EnsureDefaultDatabase(folder.path()).state, DefaultDatabaseState::AlreadyPresent);
    EXPECT_EQ(folder.read("ConfDB/ConfDB.db"), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExistingDefaultDatabase, ::testing::Values("WithRecords", "Empty", "NotADatabase"));

TEST(DefaultDatabaseTest, MissingProgramFolderIsNotCreated)
{
    TestFolder folder(TestFolder::Bare);
    const QString missing = folder.filePath("no/such/program");

    const DefaultDatabaseResult result = EnsureDefaultDatabase(missing);

    EXPECT_EQ(result.state, DefaultDatabaseState::CreationFailed);
    EXPECT_FALSE(result.detail.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
