/*
 * Checks that saving, deleting, loading and listing records wait for a database locked by another
 * connection. The operation runs on a second thread while the main thread holds an open exclusive
 * transaction. The main thread commits once the operation has been seen waiting or has returned,
 * then joins the thread. Only after that does it check the operation's answer and the row that the
 * transaction added.
 */
#include "BusyWaits.h"
#include "TestFolder.h"

#include "confdb/RecordOperations.h"

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

struct LockedCase {
    const char *title;
    // Runs on the second thread and folds its checks into one bool, which the main thread asserts
    // after the join.
    std::function<bool(const QString &folder)> operation;  // true when it did its work
};

std::ostream &operator<<(std::ostream &out, const LockedCase &c) { return out << c.title; }

// Another connection (a backup task) holds the default database's write lock
// until the operation is blocked on it; the operation must wait for it instead of
// failing.
class LockedDatabase : public ::testing::TestWithParam<LockedCase> {};

TEST_P(LockedDatabase, OperationWaitsForTheLockAndSucceeds)
{
    BusyWaits waits;
    TestFolder folder;
    // Makes the database and commits the row "old", which the Delete and Load cases look for,
    // before the lock is taken.
    ASSERT_EQ(SaveConfigRecord(folder.path(), "old", "old text", {}).outcome, SaveOutcome::Saved);

    RawDb other(folder.dbPath("ConfDB"));
    // The transaction stays open after this call, so the lock lasts until the COMMIT below. In
    // SQLite's rollback-journal mode EXCLUSIVE keeps readers out as well as writers, which the
    // Load and ListNames cases need in order to be blocked at all.
    other.exec("BEGIN EXCLUSIVE; insert into ConfigRecord values (NULL,'other','other text',NULL);");
    std::atomic_bool worked = false;
    // Ends the wait below early if the operation returns without ever blocking. It is atomic
    // because the main thread polls it while the operation runs.
    std::atomic_bool finished = false;
    std::thread operation([&] {
        worked = GetParam().operation(folder.path());
        finished = true;
    });
    // Taken before the join: afterwards get_id() no longer names the thread, yet its wait count is
    // still read in the checks.
    const std::thread::id operationThread = operation.get_id();
    // However late the operation starts, the lock is still held when it gets there.
    const bool blocked = WaitFor([&] { return waits.of(operationThread) > 0 || finished; });
    // The commit must come before the join, or the join would wait for an operation that is itself
    // waiting for this lock. No ASSERT may stand between starting the thread and joining it: an
    // early return would destroy a joinable std::thread and end the program.
    other.exec("COMMIT;");
    operation.join();

    EXPECT_TRUE(blocked) << "the operation neither waited nor finished";
    EXPECT_GT(waits.of(operationThread), 0) << "the operation did not wait for the lock";
    EXPECT_TRUE(worked);
    // Holds for each case: Save adds "new", Delete removes "old", and the other two only read, so
    // the one row "other" stays.
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord where RecordName = 'other'"),
              "1");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LockedDatabase,
    ::testing::Values(
        LockedCase{"Save",
                   [](const QString &folder) {
                       return SaveConfigRecord(folder, "new", "new text", {}).outcome == SaveOutcome::Saved &&
                              LoadConfigRecord(folder, "ConfDB", "new").record.has_value();
                   }},
        LockedCase{"Delete",
                   [](const QString &folder) {
                       return DeleteConfigRecords(folder, "ConfDB", "old").deletedRows == 1;
                   }},
        LockedCase{"Load",
                   [](const QString &folder) {
                       const LoadResult loaded = LoadConfigRecord(folder, "ConfDB", "old");
                       return loaded.record && loaded.record->text == "old text";
                   }},
        LockedCase{"ListNames",
                   [](const QString &folder) {
                       const RecordNamesResult listed = ListRecordNames(folder, "ConfDB");
                       // "other" is in the list only if the read took place after the commit, so
                       // this also shows that the operation did not answer from the state before
                       // it.
                       return listed.status.done() && listed.names == QList<QByteArray>{"old", "other"};
                   }}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
