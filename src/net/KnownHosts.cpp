#include "net/KnownHosts.h"

#include "net/NetworkError.h"

#include <QDir>
#include <QFile>

#include <libssh2.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace {

std::mutex &StoreLock()
{
    static std::mutex lock;
    return lock;
}

[[noreturn]] void Fail(const QString &text)
{
    throw KnownHostsError(text.toStdString());
}

QString ErrorText(int error)
{
    return QString::fromStdString(SystemErrorText(error));
}

// Holds the lock file beside the store for as long as it lives, so a change
// made by another process (a cron run, the program's terminal) is never
// lost between this one's read and write.
class ProcessLock {
public:
    explicit ProcessLock(const QString &storePath)
    {
        const QString path = storePath + QStringLiteral(".lock");
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            Fail(QStringLiteral("The lock file \"%1\" of the known host keys cannot be opened. %2")
                     .arg(path, ErrorText(errno)));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(fd_);
                Fail(QStringLiteral("The lock file \"%1\" of the known host keys cannot be locked. %2")
                         .arg(path, ErrorText(error)));
            }
        }
    }
    ~ProcessLock() { ::close(fd_); }
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

private:
    int fd_ = -1;
};

// Replaces the file at `path` by `contents` at once: readers see the old file
// or the new one, never a part. A new file is its owner's alone; an existing
// one keeps its mode.
void ReplaceFile(const QString &path, const QByteArray &contents)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const mode_t mode = ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777) : 0600;
    const QByteArray temporary = target + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    qsizetype written = 0;
    while (error == 0 && written < contents.size()) {
        const ssize_t count =
            ::write(fd, contents.constData() + written, static_cast<size_t>(contents.size() - written));
        if (count < 0 && errno != EINTR)
            error = errno;
        else if (count > 0)
            written += count;
    }
    if (error == 0 && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        Fail(QStringLiteral("The file of known host keys \"%1\" could not be written. %2").arg(path, ErrorText(error)));
    }
}

int KnownHostKeyType(const QByteArray &typeName)
{
    static const struct {
        const char *name;
        int type;
    } types[] = {
        {"ssh-ed25519", LIBSSH2_KNOWNHOST_KEY_ED25519},
        {"ecdsa-sha2-nistp256", LIBSSH2_KNOWNHOST_KEY_ECDSA_256},
        {"ecdsa-sha2-nistp384", LIBSSH2_KNOWNHOST_KEY_ECDSA_384},
        {"ecdsa-sha2-nistp521", LIBSSH2_KNOWNHOST_KEY_ECDSA_521},
        {"ssh-rsa", LIBSSH2_KNOWNHOST_KEY_SSHRSA},
        {"ssh-dss", LIBSSH2_KNOWNHOST_KEY_SSHDSS},
    };
    for (const auto &known : types)
        if (typeName == known.name)
            return known.type;
    return 0;
}

// The file's entries parsed by libssh2, which needs a session (never
// connected here) for its allocations and errors.
class ParsedHosts {
public:
    explicit ParsedHosts(const QString &path) : path_(path)
    {
        if (!session_ || !(hosts_ = libssh2_knownhost_init(session_.get())))
            Fail(QStringLiteral("The store of known host keys could not be set up."));
    }
    ~ParsedHosts()
    {
        if (hosts_)
            libssh2_knownhost_free(hosts_);
    }
    ParsedHosts(const ParsedHosts &) = delete;
    ParsedHosts &operator=(const ParsedHosts &) = delete;

    // The file's bytes (empty when it does not exist yet), every entry parsed.
    QByteArray read()
    {
        QFile file(path_);
        if (!file.exists())
            return {};
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray contents = opened ? file.readAll() : QByteArray();
        if (!opened || file.error() != QFileDevice::NoError)
            Fail(QStringLiteral("The file of known host keys \"%1\" cannot be read. %2").arg(path_, file.errorString()));
        int lineNumber = 0;
        for (const QByteArray &line : contents.split('\n')) {
            ++lineNumber;
            const QByteArray entry = line.endsWith('\r') ? line.chopped(1) : line;
            // libssh2 skips blank lines and comments itself.
            if (libssh2_knownhost_readline(hosts_, entry.constData(), static_cast<size_t>(entry.size()),
                                           LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0) {
                Fail(QStringLiteral("The file of known host keys \"%1\" is damaged at line %2, so no host key can be "
                                    "checked. Repair or remove that line.")
                         .arg(path_)
                         .arg(lineNumber));
            }
        }
        return contents;
    }

    HostKeyLookup lookUp(const QByteArray &host, const SshHostKey &key, uint16_t port)
    {
        // libssh2 would fail on it too, but leak on the way.
        if (key.blob.isEmpty())
            Fail(QStringLiteral("%1 offered no host key.").arg(QString::fromUtf8(host)));
        libssh2_knownhost *entry = nullptr;
        // Given a port, libssh2 falls back to the plain host's key; OpenSSH
        // keeps the two apart, and so must we, since another port often leads
        // to another device (a console server's line, a forwarded port). No
        // port (-1) looks up the name exactly. No key type given: any key kept
        // for the name counts, whatever its type.
        const QByteArray name = KnownHosts::EntryName(host, port);
        const int result = libssh2_knownhost_checkp(hosts_, name.constData(), -1, key.blob.constData(),
                                                    static_cast<size_t>(key.blob.size()),
                                                    LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW, &entry);
        switch (result) {
        case LIBSSH2_KNOWNHOST_CHECK_MATCH:
            return {HostKeyStatus::Known, key};
        case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
            return {HostKeyStatus::Changed, {entry ? QByteArray::fromBase64(entry->key) : QByteArray()}};
        case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
            return {HostKeyStatus::New, {}};
        default:
            Fail(QStringLiteral("The host key of %1 could not be checked.").arg(QString::fromUtf8(host)));
        }
    }

    // The OpenSSH line for `key` kept for `host`, with its line end.
    QByteArray entryLine(const QByteArray &host, const SshHostKey &key, uint16_t port)
    {
        const int keyType = KnownHostKeyType(key.typeName());
        if (keyType == 0)
            Fail(QStringLiteral("The host key of %1 is of a type that cannot be kept (%2).")
                     .arg(QString::fromUtf8(host), QString::fromUtf8(key.typeName())));
        const QByteArray name = KnownHosts::EntryName(host, port);
        libssh2_knownhost *added = nullptr;
        char line[16384];
        size_t length = 0;
        if (libssh2_knownhost_addc(hosts_, name.constData(), nullptr, key.blob.constData(),
                                   static_cast<size_t>(key.blob.size()), nullptr, 0,
                                   LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | keyType, &added)
                != 0
            || libssh2_knownhost_writeline(hosts_, added, line, sizeof line, &length, LIBSSH2_KNOWNHOST_FILE_OPENSSH)
                   != 0) {
            Fail(QStringLiteral("The host key of %1 could not be kept.").arg(QString::fromUtf8(host)));
        }
        return QByteArray(line, static_cast<qsizetype>(length));
    }

private:
    struct SessionRelease {
        void operator()(LIBSSH2_SESSION *session) const { libssh2_session_free(session); }
    };

    QString path_;
    std::unique_ptr<LIBSSH2_SESSION, SessionRelease> session_{libssh2_session_init()};
    LIBSSH2_KNOWNHOSTS *hosts_ = nullptr;
};

}  // namespace

KnownHosts::KnownHosts(QString path) : path_(std::move(path)) {}

QByteArray KnownHosts::EntryName(const QByteArray &host, uint16_t port)
{
    // As OpenSSH writes it, so its tools find and remove the line.
    return port == 22 ? host : "[" + host + "]:" + QByteArray::number(port);
}

KnownHosts KnownHosts::InFolder(const QString &programFolder)
{
    return KnownHosts(QDir(programFolder).filePath(QStringLiteral("known_hosts")));
}

HostKeyLookup KnownHosts::check(const QByteArray &host, const SshHostKey &key, uint16_t port) const
{
    const std::lock_guard<std::mutex> locked(StoreLock());
    ParsedHosts hosts(path_);
    hosts.read();
    return hosts.lookUp(host, key, port);
}

void KnownHosts::keep(const QByteArray &host, const SshHostKey &key, uint16_t port)
{
    const std::lock_guard<std::mutex> locked(StoreLock());
    const ProcessLock otherProcesses(path_);
    ParsedHosts hosts(path_);
    QByteArray contents = hosts.read();
    switch (hosts.lookUp(host, key, port).status) {
    case HostKeyStatus::Known:
        return;
    case HostKeyStatus::Changed:
        Fail(QStringLiteral("Another host key of %1 was kept meanwhile; this one was not kept.")
                 .arg(QString::fromUtf8(host)));
    case HostKeyStatus::New:
        break;
    }
    if (!contents.isEmpty() && !contents.endsWith('\n'))
        contents += '\n';
    contents += hosts.entryLine(host, key, port);
    ReplaceFile(path_, contents);
}
