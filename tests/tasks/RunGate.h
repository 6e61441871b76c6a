#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

// Stands in for RunTask: counts the runs and, while closed, keeps each one
// under way until it is asked to stop.
class RunGate {
public:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        ++started_;
        if (!opened_.wait(lock, stop, [this] { return open_; }))
            ++stopped_;
        ++finished_;
    }
    void close()
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    int started() const
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    int finished() const
    {
        const std::lock_guard lock(mutex_);
        return finished_;
    }
    int stopped() const
    {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any opened_;
    bool open_ = true;
    int started_ = 0;
    int finished_ = 0;
    int stopped_ = 0;
};
