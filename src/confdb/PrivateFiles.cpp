/*
 * Makes private folders and looks for loose permissions on the program's own files. The check only
 * reads modes and builds one warning; it changes nothing on disk.
 */
#include "confdb/PrivateFiles.h"

#include "confdb/DatabaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Whether the file or folder at `path` lets its group or others in at all.
bool OpenToOthers(const QString &path)
{
    struct stat status {};
    // Mode 0640 leaves 040 under the group-and-others mask, so it counts as open; 0600 leaves 0. A
    // path that cannot be examined, such as a missing file, counts as not open. Links are passed
    // over because lstat gives the link's own mode, not its target's.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISLNK(status.st_mode)
           && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace

bool MakePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The umask can take bits away from the mode given to mkdir, so chmod sets exactly 0700
    // afterwards.
    if (::mkdir(name.constData(), 0700) == 0)
        return ::chmod(name.constData(), 0700) == 0;
    return errno == EEXIST && QFileInfo::exists(path);
}

std::optional<QString> LooseAccessWarning(const QString &programFolder)
{
    const QString databases = ConfigDbFolder(programFolder);
    QStringList candidates{databases};
    for (const QString &name : QDir(databases).entryList({QStringLiteral("*.db")}, QDir::Files))
        candidates += QDir(databases).filePath(name);
    candidates += QDir(programFolder).filePath(QStringLiteral("known_hosts"));
    candidates += QDir(programFolder).filePath(QStringLiteral("TaskRuns.log"));
    QStringList open;
    for (const QString &path : candidates)
        if (OpenToOthers(path))
            open += path;
    if (open.isEmpty())
        return std::nullopt;
    return QStringLiteral("Warning: others than their owner may read or change %1: they hold configurations and "
                          "secrets; make them private with chmod 700 on the folder and chmod 600 on the files.")
        .arg(open.join(QStringLiteral(", ")));
}
