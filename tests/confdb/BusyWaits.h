#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

// Counts, per thread, the busy waits of every SQLite connection the process opens
// while it lives: the busy timeout sleeps through SQLite's file-system layer when
// a lock the connection needs is held elsewhere, so a sleep shows that the
// connection is blocked on a lock. Installed as the default layer, a copy of the
// system's with the sleep counted; connections opened while it lives must be
// closed before it goes, so declare it before them.
class BusyWaits {
public:
    BusyWaits()
    {
        if (active_)
            throw std::logic_error("one BusyWaits at a time");
        base_ = sqlite3_vfs_find(nullptr);
        layer_ = *base_;
        layer_.zName = "tessaly-busy-waits";
        layer_.pNext = nullptr;
        layer_.xSleep = &Sleep;
        active_ = this;
        sqlite3_vfs_register(&layer_, 1);
    }
    ~BusyWaits()
    {
        sqlite3_vfs_unregister(&layer_);
        active_ = nullptr;
    }
    BusyWaits(const BusyWaits &) = delete;
    BusyWaits &operator=(const BusyWaits &) = delete;

    int of(std::thread::id thread) const
    {
        const std::lock_guard lock(mutex_);
        const auto found = counts_.find(thread);
        return found == counts_.end() ? 0 : found->second;
    }

    int total() const
    {
        const std::lock_guard lock(mutex_);
        int sum = 0;
        for (const auto &[thread, count] : counts_)
            sum += count;
        return sum;
    }

private:
    static int Sleep(sqlite3_vfs *, int microseconds)
    {
        {
            const std::lock_guard lock(active_->mutex_);
            ++active_->counts_[std::this_thread::get_id()];
        }
        return active_->base_->xSleep(active_->base_, microseconds);
    }

    static inline BusyWaits *active_ = nullptr;
    sqlite3_vfs *base_ = nullptr;
    sqlite3_vfs layer_{};
    mutable std::mutex mutex_;
    std::map<std::thread::id, int> counts_;
};

// Polls `condition` until it holds, for at most a minute; whether it held.
inline bool WaitFor(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
