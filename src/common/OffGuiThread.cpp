#include "common/OffGuiThread.h"

#include <mutex>
#include <set>

namespace {

std::mutex &Lock()
{
    static std::mutex lock;
    return lock;
}

std::set<QThread *> &Tracked()
{
    static std::set<QThread *> threads;
    return threads;
}

}  // namespace

void OffGuiThreads::Track(QThread *thread)
{
    {
        const std::lock_guard guard(Lock());
        Tracked().insert(thread);
    }
    // Direct: it runs on the worker as it finishes, before any queued
    // handler on the GUI thread can delete the thread object.
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            const std::lock_guard guard(Lock());
            Tracked().erase(thread);
        },
        Qt::DirectConnection);
}

void OffGuiThreads::JoinAll()
{
    // Thread objects are deleted only by the GUI thread's event loop, which
    // is here, so those copied out stay valid while they are waited for.
    std::set<QThread *> running;
    {
        const std::lock_guard guard(Lock());
        running = Tracked();
    }
    for (QThread *thread : running)
        thread->wait();
}

int OffGuiThreads::Running()
{
    const std::lock_guard guard(Lock());
    return static_cast<int>(Tracked().size());
}
