#pragma once

#include <QString>

// Keeps two runs of one task file apart, within a process and across
// processes (a cron job meeting the window's scheduler): a non-blocking flock
// on a lock file beside the task file, ".NAME.lock" next to its canonical
// path. Not on the task file itself, which a rewrite may replace by a rename
// while a run holds it; through the canonical path, so two names of one file
// share the lock. The lock file stays behind; one removed while held is
// noticed and a fresh one taken.
class TaskFileLock {
public:
    // Tries once, without waiting.
    explicit TaskFileLock(const QString &taskFile);
    ~TaskFileLock();
    TaskFileLock(const TaskFileLock &) = delete;
    TaskFileLock &operator=(const TaskFileLock &) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held, in words.
    const QString &failure() const { return failure_; }

    static QString LockPath(const QString &taskFile);

private:
    int fd_ = -1;
    QString failure_;
};
