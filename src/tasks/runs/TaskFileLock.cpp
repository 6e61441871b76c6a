/*
 * Takes an exclusive flock on a hidden lock file beside the task file and keeps it for as long as
 * the object lives. The constructor derives the path with LockPath, opens and locks the file, and
 * accepts the lock only if StillNamed finds the path still leading to that same file. It ends with
 * either fd_ open or failure_ filled, and the close in the destructor gives the lock back.
 */
#include "tasks/runs/TaskFileLock.h"

#include "net/NetworkError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int error)
{
    return QString::fromStdString(SystemErrorText(error));
}

// Whether the descriptor still holds the file the path names: a lock on a
// lock file removed meanwhile keeps nobody out.
bool StillNamed(int fd, const QByteArray &path)
{
    struct stat opened {};
    struct stat named {};
    // Device and inode number together identify a file: one recreated under the same name has
    // another inode, on which a second run could take a lock of its own.
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

}  // namespace

QString TaskFileLock::LockPath(const QString &taskFile)
{
    const QFileInfo info(taskFile);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so the absolute path takes its
    // place. /a/b.txt gives /a/.b.txt.lock.
    const QFileInfo file(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}

TaskFileLock::TaskFileLock(const QString &taskFile)
{
    const QString path = LockPath(taskFile);
    const QByteArray encoded = QFile::encodeName(path);
    // A few tries cover lock files removed between the open and the lock.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            failure_ = QStringLiteral("the lock file %1 can not be opened: %2").arg(path, ErrorText(errno));
            return;
        }
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            // Kept before close(), which may change errno.
            const int error = errno;
            ::close(fd);
            failure_ = error == EWOULDBLOCK
                           ? QStringLiteral("another run of the task file is under way")
                           : QStringLiteral("the lock file %1 can not be locked: %2").arg(path, ErrorText(error));
            return;
        }
        if (StillNamed(fd, encoded)) {
            fd_ = fd;
            failure_.clear();
            return;
        }
        ::close(fd);
        failure_ = QStringLiteral("the lock file %1 keeps being replaced").arg(path);
    }
}

TaskFileLock::~TaskFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
