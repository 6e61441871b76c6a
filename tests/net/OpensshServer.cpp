/*
 * Runs a real sshd as a child process and keeps its key, configuration, scripts and log in a
 * temporary directory. Construction checks the account's environment, writes the session's script,
 * makes the host key and then starts sshd, whose configuration names those files, so they must
 * exist first. The public key and fingerprint are taken from ssh-keygen once per key, while the
 * record, the log and the process count are read afresh on each call. Stopping waits for the
 * process to end, then moves the log to stderr, so a restart begins with an empty one.
 */
#include "OpensshServer.h"

#include "LoopbackListening.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Worded to continue the sentence of the errors below that a missing wrapper can cause.
const char WrapperHint[] = "run the test under tests/net/in_private_ssh_host.sh";

// Runs a tool to its end and returns its output; its complaints go to stderr.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started, so this one
    // condition covers a missing tool, a run over 60 seconds, a crash and a failing exit code.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + ' ' + arguments.join(' ') + " failed").toStdString());
    return process.readAllStandardOutput();
}

// Treats an empty variable like an unset one, so callers never get an empty name or password.
QByteArray FromEnvironment(const char *name)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: " + WrapperHint
                                 + ", which makes the account sshd takes logins for");
    return value;
}

// Raw mode so every byte arrives unchanged and nothing is echoed. One dd is
// one read(), so a chunk is whatever had arrived; tee has written it to the
// record before wc sees the end, so a client that has the answer can look.
const char RecordingShell[] = R"(stty raw -echo
printf 'rec$ '
while n=$(dd bs=65536 count=1 2>/dev/null | tee -a "$1" | wc -c) && [ "$n" -gt 0 ]; do
  printf 'got %d\r\nrec$ ' "$n"
done
)";

// Replaces what the file held. A failed write returns -1 and a short one a smaller count, so both
// differ from the size and throw.
void WriteFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

// An empty script stands for "nothing forced"; the constructor and start() test for that.
OpensshServer::OpensshServer(const QString &keyType, Shell shell)
    : OpensshServer(keyType, shell, ForcedScript(QByteArray()))
{
}

// Uses Shell::Login, so a forced script and the recording shell never meet in one configuration.
OpensshServer::OpensshServer(const ForcedScript &forced)
    : OpensshServer(QStringLiteral("ed25519"), Shell::Login, forced)
{
}

OpensshServer::OpensshServer(const QString &keyType, Shell shell, ForcedScript forced)
    : keyType_(keyType),
      shell_(shell),
      forced_(std::move(forced)),
      dir_(QDir::tempPath() + QStringLiteral("/tessaly-sshd-XXXXXX"))
{
    // Called for their exceptions: without the account, construction ends here, before a key is
    // made or sshd is started.
    user();
    password();
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary directory for sshd");
    if (shell_ == Shell::Recording) {
        WriteFile(dir_.filePath(QStringLiteral("recording_shell.sh")), RecordingShell);
        // The record is created empty beforehand because the shell's tee runs as the account,
        // which may write to this file but not create one in the directory.
        makeReachable(QStringLiteral("recorded_input"), {}, Access::ReadWrite);
    }
    if (!forced_.script.isEmpty())
        makeReachable(QStringLiteral("forced_script.sh"), forced_.script, Access::Read);
    makeHostKey();
    start();
}

OpensshServer::~OpensshServer()
{
    // The log has to be read here, since dir_ removes its files when the members are destroyed
    // after this body.
    stop();
}

void OpensshServer::restartWithNewHostKey()
{
    // The old sshd must be gone first, as start() refuses a port that is in use. The record of
    // earlier sessions is left as it is.
    stop();
    makeHostKey();
    start();
}

QByteArray OpensshServer::hostKeyFingerprint() const
{
    return fingerprint_;
}

QByteArray OpensshServer::hostKeyType() const
{
    return publicKeyLine_.split(' ').value(0);
}

QByteArray OpensshServer::publicKeyLine() const
{
    return publicKeyLine_;
}

QByteArray OpensshServer::recordedInput() const
{
    QFile record(dir_.filePath(QStringLiteral("recorded_input")));
    // Without the recording shell there is no such file, and the result is empty rather than an
    // error.
    return record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
}

// Takes a snapshot of /proc as a map from process to parent and name, then counts the processes
// whose chain of parents leads to server_.
int OpensshServer::runningCommands() const
{
    struct Process {
        qint64 parent;
        QByteArray name;
    };
    QHash<qint64, Process> processes;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Skips entries that are not processes, such as "sys", and processes that ended after the
        // directory was listed.
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...", where the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype nameStart = line.indexOf('(');
        const qsizetype nameEnd = line.lastIndexOf(')');
        if (nameStart < 0 || nameEnd < nameStart)
            continue;
        // nameEnd + 2 steps over the parenthesis and the blank. For "812 (sh) S 790 ..." the rest
        // starts at "S", so value(1) is the parent, 790.
        const QList<QByteArray> rest = line.sliced(nameEnd + 2).split(' ');
        processes.insert(pid, {rest.value(1).toLongLong(), line.sliced(nameStart + 1, nameEnd - nameStart - 1)});
    }
    const auto descendsFromServer = [&](qint64 pid) {
        // The entries are read one after another, so they need not fit together; the limit of 64
        // steps ends the walk even if the parents form a circle. The server itself is not its own
        // descendant, as the parent is looked up before comparing.
        for (int depth = 0; depth < 64 && processes.contains(pid); ++depth) {
            pid = processes.value(pid).parent;
            if (pid == server_.processId())
                return true;
        }
        return false;
    };
    int running = 0;
    for (auto process = processes.cbegin(); process != processes.cend(); ++process) {
        // sshd's processes for the connections are not counted but stay in the map, because the
        // way from a shell up to the server leads through them.
        if (process->name != "sshd" && descendsFromServer(process.key()))
            ++running;
    }
    return running;
}

QByteArray OpensshServer::log() const
{
    QFile file(dir_.filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray OpensshServer::user()
{
    return FromEnvironment("TESSALY_TEST_SSH_USER");
}

QByteArray OpensshServer::password()
{
    return FromEnvironment("TESSALY_TEST_SSH_PASSWORD");
}

// The script or record of a session, which runs as the account, not as root.
void OpensshServer::makeReachable(const QString &fileName, const QByteArray &contents, Access access)
{
    WriteFile(dir_.filePath(fileName), contents);
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    if (access == Access::ReadWrite)
        permissions |= QFile::WriteOther;
    QFile::setPermissions(dir_.filePath(fileName), permissions);
    // Others may pass through the directory but not list it or create files in it, so the account
    // reaches a file only by its full path.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
}

void OpensshServer::makeHostKey()
{
    const QString key = dir_.filePath(QStringLiteral("host_key"));
    // ssh-keygen would ask before overwriting.
    QFile::remove(key);
    QFile::remove(key + ".pub");
    Run(QStringLiteral("ssh-keygen"), {"-q", "-t", keyType_, "-N", "", "-C", "tessaly-test-host", "-f", key});

    QFile pub(key + ".pub");
    if (!pub.open(QIODevice::ReadOnly))
        throw std::runtime_error("ssh-keygen left no " + pub.fileName().toStdString());
    const QList<QByteArray> fields = pub.readAll().trimmed().split(' ');
    // Leaves out the third field, the comment "tessaly-test-host", so the line can be compared
    // with a type and key taken from a connection.
    publicKeyLine_ = fields.value(0) + ' ' + fields.value(1);
    // "256 SHA256:<base64> tessaly-test-host (ED25519)"
    fingerprint_ = Run(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", pub.fileName()}).split(' ').value(1);
}

void OpensshServer::start()
{
    const uint16_t port = forced_.port;
    const std::string where = "127.0.0.1:" + std::to_string(port);
    // Checked before starting, since a stranger already listening there could be mistaken for this
    // sshd by the wait below.
    if (LoopbackListening(port))
        throw std::runtime_error(where + " is taken already: " + WrapperHint + ", one OpensshServer at a time");

    // Only our own host key, only the throwaway account, only its password,
    // and no output of the host's (motd, last login) before the shell's.
    QByteArray config = "ListenAddress " + forced_.listenAddress + "\n"
                        "Port " + QByteArray::number(port) + "\n"
                        "HostKey " + dir_.filePath(QStringLiteral("host_key")).toUtf8() + "\n"
                        "PidFile " + dir_.filePath(QStringLiteral("sshd.pid")).toUtf8() + "\n"
                        "AllowUsers " + user() + "\n"
                        "PermitRootLogin no\n"
                        "UsePAM no\n"
                        "PasswordAuthentication yes\n"
                        "KbdInteractiveAuthentication no\n"
                        "PubkeyAuthentication no\n"
                        "AuthorizedKeysFile none\n"
                        // libssh2 1.10 knows RSA host keys only as SHA-1 ssh-rsa, which
                        // OpenSSH 8.8 turned off; network devices still offer it.
                        "HostKeyAlgorithms +ssh-rsa\n"
                        "PrintMotd no\n"
                        "PrintLastLog no\n"
                        "X11Forwarding no\n"
                        "LogLevel VERBOSE\n";
    if (shell_ == Shell::Recording)
        config += "ForceCommand /bin/sh " + dir_.filePath(QStringLiteral("recording_shell.sh")).toUtf8() + ' '
                  + dir_.filePath(QStringLiteral("recorded_input")).toUtf8() + "\n";
    // The extra lines come last. sshd keeps the first value it reads for most settings, so outside
    // a Match block they add to the lines above rather than replace them.
    if (!forced_.script.isEmpty())
        config += "ForceCommand /bin/sh " + dir_.filePath(QStringLiteral("forced_script.sh")).toUtf8() + "\n"
                  + forced_.config;
    const QString configPath = dir_.filePath(QStringLiteral("sshd_config"));
    WriteFile(configPath, config);

    // sshd re-executes itself for every connection, so it wants an absolute path.
    server_.setProgram(QStringLiteral("/usr/sbin/sshd"));
    // With -D sshd stays in the foreground, so server_ is the listening process itself: stop() can
    // end it, and runningCommands() can use its process id as the root.
    server_.setArguments({"-D", "-E", dir_.filePath(QStringLiteral("sshd.log")), "-f", configPath});
    server_.setProcessChannelMode(QProcess::ForwardedChannels);
    server_.start();
    if (!server_.waitForStarted(10'000))
        throw std::runtime_error("/usr/sbin/sshd could not be started (is openssh-server installed?)");
    // A started process is not yet a listening one, and clients may connect as soon as the
    // constructor returns.
    switch (AwaitListening(server_, port)) {
    case ServerStart::Listening:
        return;
    case ServerStart::Ended:
        // Called directly because stop() returns early for a process that has already ended and
        // would not show the log.
        showLog();
        throw std::runtime_error("sshd ended with code " + std::to_string(server_.exitCode())
                                 + " before listening on " + where + " (its log is above; " + WrapperHint + ")");
    case ServerStart::Silent:
        break;
    }
    // Ends the process and prints its log before the exception says that the log is above.
    stop();
    throw std::runtime_error("sshd is not listening on " + where + " (its log is above)");
}

void OpensshServer::stop()
{
    // Makes a second call harmless, for instance from the destructor after a restart that failed.
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    // Gives sshd ten seconds to end on the polite request before it is killed; the log is read
    // after that, when this process writes no more.
    if (!server_.waitForFinished(10'000)) {
        server_.kill();
        server_.waitForFinished(10'000);
    }
    showLog();
}

void OpensshServer::showLog()
{
    // Where a failed test's reader looks for it; shown once.
    const QByteArray logged = log();
    std::fwrite(logged.constData(), 1, static_cast<size_t>(logged.size()), stderr);
    QFile::remove(dir_.filePath(QStringLiteral("sshd.log")));
}
