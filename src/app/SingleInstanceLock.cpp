/*
 * Opens the lock file and keeps its descriptor for the object's lifetime, because closing it gives
 * up the lock.
 */
#include "app/SingleInstanceLock.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstanceLock::lockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/RunOnlyOneInstance.lock");
}

bool SingleInstanceLock::acquire()
{
    const QByteArray path = QFile::encodeName(lockFilePath());
    // O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise hold
    // the lock on.
    descriptor_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0)
        return false;
    // LOCK_NB makes a second copy fail at once instead of waiting.
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    return true;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
