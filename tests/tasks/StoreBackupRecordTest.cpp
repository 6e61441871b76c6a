/*
 * Runs StoreBackupRecord against real SQLite files in a temporary folder and checks both what it
 * reports and what the database holds afterwards. The fixture makes the database R1 for each test;
 * a test stores a record and then reads the tables back with plain SQL through RawDb. The refusals
 * are table driven and also check that nothing was left behind. One test lets a second connection
 * hold the lock while the store waits for it.
 */
#include "TestFolder.h"

#include "confdb/RecordOperations.h"
#include "search/SearchDatabases.h"
#include "tasks/runs/BackupStore.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

ATTask StoringTask(const QByteArray &dbFileName, const QByteArray &target = "192.0.2.10")
{
    ATTask task;
    task.DbFileName = dbFileName;
    task.TargetIp = target;
    return task;
}

// Tells when a connection of this process starts to wait for a lock: SQLite's
// busy timeout sleeps through the default VFS between its attempts, so this
// one, made the default while it lives, reports each sleep.
class BusyWaitSignal {
public:
    // The wrapper starts as a copy of the default VFS, so everything but its name and its sleep
    // stays native. base_ is declared before wrapper_, which the copy needs because members are
    // initialised in the order of declaration.
    BusyWaitSignal() : base_(sqlite3_vfs_find(nullptr)), wrapper_(*base_)
    {
        wrapper_.zName = "busy-wait-signal";
        wrapper_.xSleep = &Sleep;
        active_ = this;
        sqlite3_vfs_register(&wrapper_, 1);
    }
    ~BusyWaitSignal()
    {
        // The old default is restored first, so that SQLite is not left to pick one when the
        // wrapper goes.
        sqlite3_vfs_register(base_, 1);
        sqlite3_vfs_unregister(&wrapper_);
        active_ = nullptr;
    }
    BusyWaitSignal(const BusyWaitSignal &) = delete;
    BusyWaitSignal &operator=(const BusyWaitSignal &) = delete;

    bool awaitWaiting(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        // The flag stays set, so a sleep that came before this call counts too. False means that
        // the limit passed without one.
        return slept_.wait_for(lock, limit, [this] { return sleeping_; });
    }

private:
    // SQLite calls this through a C function pointer, so it is static and finds its object through
    // active_. The mutex is given back before the real sleep; otherwise the waiting thread could
    // not read the flag until the sleep ended.
    static int Sleep(sqlite3_vfs *, int microseconds)
    {
        {
            const std::lock_guard lock(active_->mutex_);
            active_->sleeping_ = true;
        }
        active_->slept_.notify_all();
        return active_->base_->xSleep(active_->base_, microseconds);
    }

    // One pointer for the whole process, so only one BusyWaitSignal may live at a time.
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

TEST_F(StoreBackupRecordTest, StoresNameAndTextWithoutPictureUnderTheIdSqliteChoseWithItsDeviceBeside)
{
    const QByteArray backupTable = query("select sql from sqlite_master where name = 'BackupData'");
    // Ids of deleted rows are not given again, so the store cannot guess the id.
    folder.addBackup("R1", "Backup_2026-01-01 00:00:00", "old");
    folder.addBackup("R1", "Backup_2026-01-02 00:00:00", "old");
    RawDb(folder.dbPath("R1")).exec("delete from BackupData;");
    // The byte E9 before a carriage return is no valid UTF-8, so the check below compares hex
    // digits and would notice a conversion of the text.
    const QByteArray text = "hostname R1\r\n description caf\xE9\r\nR1#";

    const BackupStoreResult result =
        StoreBackupRecord(folder.path(), StoringTask("R1.db"), "Backup_2026-12-15 14:03:07", text);

    ASSERT_TRUE(result.status.done()) << result.status.detail.toStdString();
    EXPECT_EQ(result.rowId, 3);
    EXPECT_EQ(query("select group_concat(id || '=' || RecordName, '|') from BackupData"),
              "3=Backup_2026-12-15 14:03:07");
    EXPECT_EQ(query("select hex(ConfText) from BackupData"), text.toHex().toUpper());
    EXPECT_EQ(query("select TpMap is null from BackupData"), "1");
    EXPECT_EQ(query("select group_concat(RecordId || '=' || Target, '|') from BackupTarget"), "3=192.0.2.10");
    EXPECT_EQ(query("select sql from sqlite_master where name = 'BackupData'"), backupTable);
}

// The device of each record is kept in a table of its own, which the record
// list, the load, the search and the delete never see.
TEST_F(StoreBackupRecordTest, RecordsStoredWithTheirDeviceAreListedLoadedSearchedAndDeletedAsBefore)
{
    for (const auto &[name, target] : {std::pair<QByteArray, QByteArray>{"Backup_a", "192.0.2.1"},
                                       std::pair<QByteArray, QByteArray>{"Backup_b", "192.0.2.2"}}) {
        const BackupStoreResult result =
            StoreBackupRecord(folder.path(), StoringTask("R1.db", target), name, "hostname " + name + "\n");
        ASSERT_TRUE(result.status.done()) << result.status.detail.toStdString();
    }
    const auto search = [this](const QByteArray &keyword) {
        QList<QByteArray> hits;
        for (const SRTable &row : SearchDatabases(folder.path(), {{QStringLiteral("R1")}, keyword}).rows)
            hits.append(row.Record + ':' + row.Brief);
        return hits;
    };

    EXPECT_EQ(ListRecordNames(folder.path(), "R1").names, (QList<QByteArray>{"Backup_a", "Backup_b"}));
    const LoadResult loaded = LoadConfigRecord(folder.path(), "R1", "Backup_b");
    ASSERT_TRUE(loaded.record);
    EXPECT_EQ(loaded.record->text, "hostname Backup_b\n");
    EXPECT_EQ(search("hostname"), (QList<QByteArray>{"Backup_a:hostname Backup_a", "Backup_b:hostname Backup_b"}));
    // Part of both stored addresses; a hit would mean that the search reads BackupTarget.
    EXPECT_EQ(search("192.0.2"), QList<QByteArray>{});
    EXPECT_EQ(DeleteConfigRecords(folder.path(), "R1", "Backup_a").deletedRows, 1);
    EXPECT_EQ(ListRecordNames(folder.path(), "R1").names, QList<QByteArray>{"Backup_b"});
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
    EXPECT_EQ(query("select count(*) from sqlite_master where name = 'BackupTarget'"), "0");
}

// The lengths are given because a QByteArray made from a plain literal ends at the first NUL. R1#
// takes bytes 0 to 2, so the NUL is byte 3, and with the seven letters after it the text has 11
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Records, StoreNul,
    ::testing::Values(NulCase{"InTheText", "Backup_x", QByteArray("R1#\0garbage", 11),
                              "text holds a NUL byte at byte 3 of 11"},
                      NulCase{"AtTheEndOfTheText", "Backup_x", QByteArray("R1#\0", 4),
                              "text holds a NUL byte at byte 3 of 4"},
                      NulCase{"InTheName", QByteArray("Backup_x\0y", 10), "R1#",
                              "name holds a NUL byte at byte 8 of 10"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreBackupRecordTest, DeviceThatCannotBeNotedTakesTheRecordBackWithIt)
{
    // The table is made beforehand with a trigger that aborts each insert, so the device row fails
    // while BackupData itself would accept the record. An empty BackupData afterwards shows that
    // the two rows stand or fall together.
    RawDb(folder.dbPath("R1"))
        .exec("CREATE TABLE BackupTarget(RecordId INTEGER PRIMARY KEY, Target TEXT NOT NULL);"
              "CREATE TRIGGER refuse BEFORE INSERT ON BackupTarget BEGIN SELECT RAISE(ABORT, 'device refused'); END;");

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask("R1.db"), "Backup_x", "text");

    EXPECT_EQ(result.status.outcome, DbOutcome::StepFailed);
    EXPECT_TRUE(result.status.detail.contains(QStringLiteral("device refused"))) << result.status.detail.toStdString();
    EXPECT_EQ(query("select count(*) from BackupData"), "0");
}

TEST_F(StoreBackupRecordTest, WaitsForAnotherConnectionsWriteLockAndStores)
{
    // Declared before holder and so destroyed after it: a connection opened while the wrapper is
    // the default VFS refers to it until it is closed.
    BusyWaitSignal busy;
    RawDb holder(folder.dbPath("R1"));
    // The open transaction keeps the store out and already holds a row, which takes id 1; the
    // store gets id 2 once it is committed.
    holder.exec("BEGIN EXCLUSIVE; insert into BackupData values (NULL,'held','held text',NULL);");
    bool storeWaited = false;
    std::thread releaser([&] {
        // The limit ends the wait even if the store never sleeps; the lock is then released anyway
        // and the test fails instead of hanging.
        storeWaited = busy.awaitWaiting(10s);
        // Held on past the store's first attempts, as a slow writer would.
        std::this_thread::sleep_for(1s);
        holder.exec("COMMIT;");
    });

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask("R1.db"), "Backup_new", "new text");
    // Joined before the checks: storeWaited is written by the other thread, and an ASSERT that
    // returned with the thread unjoined would end the process.
    releaser.join();

    EXPECT_TRUE(storeWaited);
    ASSERT_TRUE(result.status.done()) << result.status.detail.toStdString();
    EXPECT_EQ(result.rowId, 2);
    EXPECT_EQ(query("select group_concat(id || ' ' || RecordName || '=' || ConfText, '|') "
                    "from (select * from BackupData order by id)"),
              "1 held=held text|2 Backup_new=new text");
    EXPECT_EQ(query("select group_concat(RecordId || '=' || Target, '|') from BackupTarget"), "2=192.0.2.10");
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
    // Opening a missing database with SQLite can create an empty file, so the list of files is
    // compared before and after.
    const QStringList filesBefore = QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files);

    const BackupStoreResult result = StoreBackupRecord(folder.path(), StoringTask(c.dbFileName), "Backup_x", "text");

    EXPECT_EQ(result.status.outcome, c.outcome);
    EXPECT_TRUE(result.status.detail.contains(QString::fromUtf8(c.detail))) << result.status.detail.toStdString();
    EXPECT_EQ(QDir(ConfigDbFolder(folder.path())).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord"), "0");
}

// ConfDB.db exists and opens, so its missing table shows only with a statement; the other two fail
// before that, one as a file SQLite can not open, the other by its name alone.
INSTANTIATE_TEST_SUITE_P(
    Databases, StoreFailures,
    ::testing::Values(
        FailureCase{"NoBackupTable", "ConfDB.db", DbOutcome::StatementFailed, "no such table: BackupData"},
        FailureCase{"MissingDatabase", "Gone.db", DbOutcome::OpenFailed, "unable to open database file"},
        FailureCase{"NameLeadsOutOfTheFolder", "../Gone.db", DbOutcome::OpenFailed, "not a database name"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
