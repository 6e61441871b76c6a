/*
 * Fills in XDG_RUNTIME_DIR when it is unset or empty, with the first of two folders that passes
 * the privacy check, and leaves it alone when neither does.
 */
#include "app/RuntimeFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt takes only a folder of the user's own that no one else can enter.
bool IsPrivateFolder(const QByteArray &path)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a private folder is refused.
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
           && (status.st_mode & 0777) == 0700;
}

} // namespace

void EnsureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    QByteArray folder = "/run/user/" + QByteArray::number(::geteuid());
    if (!IsPrivateFolder(folder)) {
        const passwd *user = ::getpwuid(::geteuid());
        if (user == nullptr)
            return;
        folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + user->pw_name;
        ::mkdir(folder.constData(), 0700);
        // The result of mkdir is not needed: a folder that already existed must pass the same
        // check.
        if (!IsPrivateFolder(folder))
            return;
    }
    qputenv("XDG_RUNTIME_DIR", folder);
}
