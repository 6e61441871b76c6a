#include "TestFolder.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordOperations.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A program folder on a disk with no room (on_small_disk.sh).
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        disk = qEnvironmentVariable("TESSALY_TEST_SMALL_DISK");
        ASSERT_FALSE(disk.isEmpty()) << "run under tests/confdb/on_small_disk.sh";
        ASSERT_TRUE(QDir(disk).mkpath("program/ConfDB"));
        folder = disk + "/program";
    }

    // The next test finds the disk full again.
    void TearDown() override
    {
        QDir(folder).removeRecursively();
        resize("4k");
    }

    void makeRoom() { resize("1m"); }

    void resize(const QString &size)
    {
        ASSERT_EQ(QProcess::execute("mount", {"-n", "-o", "remount,size=" + size, disk}), 0);
    }

    QStringList databaseFolder() const
    {
        return QDir(ConfigDbFolder(folder)).entryList(QDir::Files | QDir::Hidden);
    }

    QString disk;
    QString folder;
};

// Nothing is left that a later save would take for a database: once there is
// room again, the first save makes the database whole and lands.
TEST_F(FullDisk, ASaveFailsWithoutLeavingADatabaseThatWedges)
{
    const SaveResult refused = SaveConfigRecord(folder, "core", "hostname core", {});
    EXPECT_EQ(refused.outcome, SaveOutcome::OpenFailed);
    EXPECT_FALSE(refused.detail.isEmpty());
    EXPECT_EQ(EnsureDefaultDatabase(folder).state, DefaultDatabaseState::CreationFailed);
    EXPECT_TRUE(databaseFolder().isEmpty()) << databaseFolder().join(' ').toStdString();

    makeRoom();

    EXPECT_EQ(SaveConfigRecord(folder, "core", "hostname core", {}).outcome, SaveOutcome::Saved);
    EXPECT_EQ(RawDb(ConfigDbPath(folder, "ConfDB")).scalar("select ConfText from ConfigRecord"), "hostname core");
}

TEST_F(FullDisk, ABackupDatabaseIsMadeWholeOrNotAtAll)
{
    const std::optional<QString> problem = EnsureBackupDatabase(folder, "Core");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("Database Core can not be created! ")) << problem->toStdString();
    EXPECT_TRUE(databaseFolder().isEmpty()) << databaseFolder().join(' ').toStdString();

    makeRoom();

    EXPECT_EQ(EnsureBackupDatabase(folder, "Core"), std::nullopt);
    EXPECT_EQ(RawDb(ConfigDbPath(folder, "Core")).scalar("select count(*) from BackupData"), "0");
}

}  // namespace
