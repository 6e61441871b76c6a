#include "TestFolder.h"

#include "tasks/BackupStore.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

ATTask StoringTask(const QByteArray &dbFileName)
{
    ATTask task;
    task.DbFileName = dbFileName;
    return task;
}

// Tells when a connection of this process starts to wait for a lock: SQLite's
// busy timeout sleeps through the default VFS between its attempts, so this
// one, made the default while it lives, reports each sleep.
class BusyWaitSignal {
public:
    BusyWaitSignal() : base_(sqlite3_vfs_find(nullptr)), wrapper_(*base_)
    {
        wrapper_.zName = "busy-wait-signal";
        wrapper_.xSleep = &Sleep;
        active_ = this;
        sqlite3_vfs_register(&wrapper_, 1);
    }
    ~BusyWaitSignal()
    {
        sqlite3_vfs_register(base_, 1);
        sqlite3_vfs_unregister(&wrapper_);
        active_ = nullptr;
    }
    BusyWaitSignal(const BusyWaitSignal &) = delete;
    BusyWaitSignal &operator=(const BusyWaitSignal &) = delete;

    bool awaitWaiting(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        return slept_.wait_for(lock, limit, [this] { return sleeping_; });
    }

private:
    static int Sleep(sqlite3_vfs *, int microseconds)
    {
        {
            const std::lock_guard lock(active_->mutex_);
            active_->sleeping_ = true;
        }
        active_->slept_.notify_all();
        return active_->base_->xSleep(active_->base_, microseconds);
    }

    static inline BusyWaitSignal *active_ = nullptr;
    sqlite3_vfs *base_;
    sqlite3_vfs wrapper_;
    std::mutex mutex_;
    std::condition_variable slept_;
    bool sleeping_ = false;
};

class StoreBackupRecordTest : public ::testing::Test {
protected:
    StoreBackupRecordTest() { folder.createBackupDb("R1"); }

    QByteArray query(const char *sql) { return RawDb(folder.dbPath("R1")).scalar(sql); }

    TestFolder folder;
};

TEST_F(StoreBackupRecordTest, StoresNameAndTextWithoutPictureUnderTheIdSqliteChose)
{
    // Ids of deleted rows are not given again, so the store cannot guess the id.
    folder.addBackup("R1", "Backup_2026-01-01 00:00:00", "old");
    folder.addBackup("R1", "Backup_2026-01-02 00:00:00", "old");
    RawDb(folder.dbPath("R1")).exec("delete from BackupData;");
    const QByteArray text = "hostname R1\r\n description caf\xE9\r\nR1#";

    const BackupStoreResult result =
        StoreBackupRecord(folder.path(), StoringTask("R1.db"), "Backup_2026-12-15 14:03:07", text);

    ASSERT_TRUE(result.status.done()) << result.status.detail.toStdString();
    EXPECT_EQ(result.rowId, 3);
    EXPECT_EQ(query("select group_concat(id || '=' || RecordName, '|') from BackupData"),
              "3=Backup_2026-12-15 14:03:07");
    EXPECT_EQ(query("select hex(ConfText) from BackupData"), text.toHex().toUpper());
    EXPECT_EQ(query("select TpMap is null from BackupData"), "1");
}

// The database would keep a text only up to its first NUL byte.
struct NulCase {
    const char *name;
    QByteArray recordName;
    QByteArray text;
    const char *detail;
};

void PrintTo(const NulCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoreNul : public StoreBackupRecordTest, public ::testing::WithParamInterface<NulCase> {};

TEST_P(StoreNul, RefusesTheRecordRatherThanStoreItCut)
{
    const NulCase &c = GetParam();

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask("R1.db"), c.recordName, c.text);

    EXPECT_EQ(result.status.outcome, DbOutcome::StatementFailed);
    EXPECT_TRUE(result.status.detail.contains(QString::fromUtf8(c.detail))) << result.status.detail.toStdString();
    EXPECT_EQ(query("select count(*) from BackupData"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Records, StoreNul,
    ::testing::Values(NulCase{"InTheText", "Backup_x", QByteArray("R1#\0garbage", 11),
                              "text holds a NUL byte at byte 3 of 11"},
                      NulCase{"AtTheEndOfTheText", "Backup_x", QByteArray("R1#\0", 4),
                              "text holds a NUL byte at byte 3 of 4"},
                      NulCase{"InTheName", QByteArray("Backup_x\0y", 10), "R1#",
                              "name holds a NUL byte at byte 8 of 10"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreBackupRecordTest, WaitsForAnotherConnectionsWriteLockAndStores)
{
    BusyWaitSignal busy;
    RawDb holder(folder.dbPath("R1"));
    holder.exec("BEGIN EXCLUSIVE; insert into BackupData values (NULL,'held','held text',NULL);");
    bool storeWaited = false;
    std::thread releaser([&] {
        storeWaited = busy.awaitWaiting(10s);
        // Held on past the store's first attempts, as a slow writer would.
        std::this_thread::sleep_for(1s);
        holder.exec("COMMIT;");
    });

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask("R1.db"), "Backup_new", "new text");
    releaser.join();

    EXPECT_TRUE(storeWaited);
    ASSERT_TRUE(result.status.done()) << result.status.detail.toStdString();
    EXPECT_EQ(result.rowId, 2);
    EXPECT_EQ(query("select group_concat(id || ' ' || RecordName || '=' || ConfText, '|') "
                    "from (select * from BackupData order by id)"),
              "1 held=held text|2 Backup_new=new text");
}

struct FailureCase {
    const char *name;
    const char *dbFileName;
    DbOutcome outcome;
    const char *detail;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoreFailures : public StoreBackupRecordTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StoreFailures, StoreNothingCreateNothingAndSayWhy)
{
    const FailureCase &c = GetParam();
    const QStringList filesBefore = QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files);

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask(c.dbFileName), "Backup_x", "text");

    EXPECT_EQ(result.status.outcome, c.outcome);
    EXPECT_TRUE(result.status.detail.contains(QString::fromUtf8(c.detail))) << result.status.detail.toStdString();
    EXPECT_EQ(QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Databases, StoreFailures,
    ::testing::Values(
        FailureCase{"NoBackupTable", "ConfDB.db", DbOutcome::StatementFailed, "no such table: BackupData"},
        FailureCase{"MissingDatabase", "Gone.db", DbOutcome::OpenFailed, "unable to open database file"},
        FailureCase{"NameLeadsOutOfTheFolder", "../Gone.db", DbOutcome::OpenFailed, "not a database name"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
