/*
 * Checks how work handed to RunOffGuiThread reports back to the thread that owns the context
 * object. A result or an exception's text must arrive there through that thread's event loop,
 * JoinAll must wait for running work, and a destroyed context must receive nothing. The file
 * brings its own main because the event loop and timers need a QCoreApplication.
 */
#include "common/OffGuiThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Runs this thread's event loop until `finished` says so, or a minute passes.
template <typename Finished>
void RunEventsUntil(Finished finished)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
    });
    poll.start(5);
    // The time limit only ends the loop and reports nothing itself; the expectations after the
    // call then fail instead of the test hanging.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(OffGuiThreadTest, ResultOrFailureArrivesOnTheContextsThread)
{
    QObject context;
    // Plain variables are enough here, since the callbacks and the polling are to run on this
    // thread.
    std::optional<int> result;
    QString failure;
    QThread *doneOn = nullptr;
    RunOffGuiThread(
        &context, [] { return 42; },
        [&](int value) {
            result = value;
            doneOn = QThread::currentThread();
        },
        [](const QString &) {});
    RunOffGuiThread(
        &context, []() -> int { throw std::runtime_error("disk gone"); }, [](int) {},
        [&](const QString &why) { failure = why; });

    RunEventsUntil([&] { return result && !failure.isEmpty(); });

    EXPECT_EQ(result, 42);
    EXPECT_EQ(doneOn, QThread::currentThread());
    EXPECT_EQ(failure, "disk gone");
}

TEST(OffGuiThreadTest, JoinAllWaitsForWorkStillRunning)
{
    QObject context;
    // Atomic because the worker sets it while this thread may read it.
    std::atomic<bool> workEnded = false;
    RunOffGuiThread(
        &context,
        [&] {
            // Keeps the work running long enough that JoinAll normally finds it unfinished; a
            // JoinAll that returned at once would leave workEnded false.
            std::this_thread::sleep_for(200ms);
            workEnded = true;
            return 0;
        },
        [](int) {}, [](const QString &) {});

    OffGuiThreads::JoinAll();

    EXPECT_TRUE(workEnded);
    EXPECT_EQ(OffGuiThreads::Running(), 0);
}

TEST(OffGuiThreadTest, NothingIsReportedToAContextThatIsGone)
{
    bool reported = false;
    {
        QObject context;
        RunOffGuiThread(
            &context, [] { return 1; }, [&](int) { reported = true; }, [&](const QString &) { reported = true; });
        // The work ends while the context still lives, so its result may already be queued when
        // the closing brace destroys the context.
        OffGuiThreads::JoinAll();
    }
    // Delivers what is still queued for this thread; a callback that outlived its context would
    // set the flag here, before the check.
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(reported);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
