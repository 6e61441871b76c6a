#pragma once

#include <QString>

// The system-wide lock "RunOnlyOneInstance": an exclusive lock on a file in
// the user's runtime folder. The system releases it when the process ends,
// even after a crash, so a later start is never locked out.
class SingleInstanceLock {
public:
    // True when this process now holds the lock; false when another copy
    // holds it or it cannot be created.
    bool acquire();
    ~SingleInstanceLock();

    static QString lockFilePath();

private:
    int descriptor_ = -1;
};
