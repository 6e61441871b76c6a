/*
 * Runs SearchDbThread as a window would, with an event loop on the creating thread, and checks
 * where its completion runs, that the worker deletes itself and that a search gets along with a
 * task writing to the same database. RunSearch is the common path: it creates the worker, waits in
 * a local loop and hands back the result with the thread the completion ran on. The last test adds
 * a second thread that holds the write lock, and counts lock waits by thread to prove that the
 * search really met it.
 */
#include "BusyWaits.h"
#include "TestFolder.h"

#include "confdb/RecordOperations.h"
#include "search/SearchDbThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// What the completion was given and the thread it ran on; the optional around it stays empty if
// the time runs out first.
struct Completed {
    SearchResult result;
    QThread *thread = nullptr;
};

// Starts a worker and runs this thread's event loop until its completion has run.
std::optional<Completed> RunSearch(const QString &folder, const SearchRequest &request, QPointer<QThread> *worker = nullptr)
{
    std::optional<Completed> completed;
    QEventLoop loop;
    auto *thread = new SearchDbThread(folder, request, [&](SearchResult result) {
        completed = Completed{std::move(result), QThread::currentThread()};
        loop.quit();
    });
    // A QPointer turns null when its object is deleted, so the caller can ask later whether the
    // worker is gone without touching a dead object.
    if (worker)
        *worker = thread;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hung worker fails the test instead of hanging it
    loop.exec();
    return completed;
}

TEST(SearchDbThreadTest, CompletionRunsOnTheCreatingThreadAndTheWorkerGoesAway)
{
    TestFolder folder;
    ASSERT_EQ(SaveConfigRecord(folder.path(), "core", "interface Gi0/1", {}).outcome, SaveOutcome::Saved);
    QPointer<QThread> worker;

    const auto completed = RunSearch(folder.path(), {{"ConfDB"}, "INTERFACE", false}, &worker);

    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->thread, QThread::currentThread());
    ASSERT_EQ(completed->result.rows.size(), 1);
    EXPECT_EQ(completed->result.rows[0].Brief, "interface Gi0/1");
    // A deletion put off with deleteLater waits for an event loop. Delivering such events here
    // settles the matter before the pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(worker.isNull());
}

// The worker may be done before the loop is entered. A quit() before exec() has no effect, so the
// completion must come through the loop's events or the wait would last until the timer.
TEST(SearchDbThreadTest, SearchThatEndsAtOnceStillCompletes)
{
    TestFolder folder;
    const auto completed = RunSearch(folder.path(), {{"ConfDB"}, "", false});
    ASSERT_TRUE(completed);
    EXPECT_TRUE(completed->result.rows.isEmpty());
}

QByteArray BackupText(int record)
{
    QByteArray text;
    for (int line = 1; line <= 2000; ++line)
        text += "backup " + QByteArray::number(record) + " line " + QByteArray::number(line) +
                (line == 1000 ? " needle\n" : " ip address 10.0.0.1 255.255.255.0\n");
    return text;
}

// A backup task holds the database's write lock again and again while the search
// reads it, the first time until the search is blocked on it: the search waits
// for the lock and the backups all land.
TEST(SearchDbThreadTest, SearchAndBackupInsertsOnOneDatabaseBothSucceed)
{
    BusyWaits waits;
    TestFolder folder;
    folder.createBackupDb("R1");
    constexpr int initial = 40;
    constexpr int inserted = 5;
    {
        RawDb db(folder.dbPath("R1"));
        for (int record = 0; record < initial; ++record)
            db.insertBackup("Backup_" + QByteArray::number(record), BackupText(record));
    }

    // Lock waits are counted by thread. With the ids of the backup thread and of this one known,
    // what is left of the total belongs to the search's worker, whose id the test never sees.
    const std::thread::id searchStarter = std::this_thread::get_id();
    std::atomic_bool locked = false;
    std::atomic_bool searchFinished = false;
    std::atomic_bool searchBlocked = false;
    std::thread backups([&] {
        const std::thread::id self = std::this_thread::get_id();
        RawDb db(folder.dbPath("R1"));
        for (int record = initial; record < initial + inserted; ++record) {
            // Keeps other connections from the database until COMMIT, so the search has to wait
            // whenever it meets one of these inserts.
            db.exec("BEGIN EXCLUSIVE;");
            db.insertBackup("Backup_" + QByteArray::number(record), BackupText(record));
            if (record == initial) {
                locked = true;
                // Only the search's worker waits on a lock besides this thread.
                searchBlocked = WaitFor([&] {
                    // The second condition ends the wait if the search finishes without ever
                    // blocking; the count of waits checked after the join then fails the test.
                    return waits.total() - waits.of(self) - waits.of(searchStarter) > 0 || searchFinished;
                });
            }
            db.exec("COMMIT;");
        }
    });
    const std::thread::id backupThread = backups.get_id();
    // Expected, not asserted: leaving the test here would destroy a std::thread that is still
    // joinable, which ends the program.
    EXPECT_TRUE(WaitFor([&] { return bool(locked); }));

    const auto completed = RunSearch(folder.path(), {{"R1"}, "needle", true});
    searchFinished = true;
    backups.join();

    EXPECT_TRUE(searchBlocked) << "the search neither waited nor finished";
    EXPECT_GT(waits.total() - waits.of(backupThread) - waits.of(searchStarter), 0)
        << "the search did not wait for the backup's lock";
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->result.end, SearchEnd::Completed) << completed->result.detail.toStdString();
    const QList<SRTable> &rows = completed->result.rows;
    // The search may see some of the five inserts or none, so 40 to 45 rows are right, in the
    // order of the records.
    ASSERT_GE(rows.size(), initial);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Record, "Backup_" + QByteArray::number(i));
        EXPECT_EQ(rows[i].Brief, "backup " + QByteArray::number(i) + " line 1000 needle");
        EXPECT_EQ(rows[i].Line, 1000);
    }
    EXPECT_EQ(RawDb(folder.dbPath("R1")).scalar("select count(*) from BackupData"),
              QByteArray::number(initial + inserted));
}

} // namespace
