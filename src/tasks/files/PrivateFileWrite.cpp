#include "tasks/files/PrivateFileWrite.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int WriteAll(int fd, const QByteArray &contents)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t count =
            ::write(fd, contents.constData() + written, static_cast<size_t>(contents.size() - written));
        if (count < 0 && errno != EINTR)
            return errno;
        if (count > 0)
            written += count;
    }
    return 0;
}

}  // namespace

std::optional<QString> WritePrivateFile(const QString &path, const QByteArray &contents, ExistingFile existing)
{
    const QByteArray target = QFile::encodeName(path);
    // Beside the target, so the rename stays within one file system; mkstemp
    // makes it 0600 and a name no other writer uses.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return QStringLiteral("%1 can not be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    int error = WriteAll(fd, contents);
    if (error == 0 && (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    bool renamed = false;
    if (error == 0 && existing == ExistingFile::Replace) {
        renamed = ::rename(temporary.constData(), target.constData()) == 0;
        if (!renamed)
            error = errno;
    } else if (error == 0 && ::link(temporary.constData(), target.constData()) != 0) {
        // link() refuses a name that is taken, where rename() would replace it.
        error = errno;
    }
    // Once renamed, the name may be another writer's temporary file already.
    if (!renamed)
        ::unlink(temporary.constData());
    if (error == EEXIST && existing == ExistingFile::Keep)
        return QStringLiteral("%1 is there already").arg(path);
    if (error != 0)
        return QStringLiteral("%1 can not be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return std::nullopt;
}
