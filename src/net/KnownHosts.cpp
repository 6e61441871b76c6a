#include "net/KnownHosts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <libssh2.h>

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
        // No key type given: any key kept for the address counts, whatever its type.
        const int result = libssh2_knownhost_checkp(hosts_, host.constData(), port, key.blob.constData(),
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
        const QByteArray name = port == 22 ? host : "[" + host + "]:" + QByteArray::number(port);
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

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        Fail(QStringLiteral("The host key of %1 could not be kept in \"%2\". %3")
                 .arg(QString::fromUtf8(host), path_, file.errorString()));
}
