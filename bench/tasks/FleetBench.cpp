// tessaly-cli run-tasks over a fleet of 500 task files, 50 at a time, in a
// private network namespace where every 127.x.y.z is loopback, so one sshd
// (port 22) and one scripted Telnet device (port 23), both listening on
// 0.0.0.0, stand for 500 devices at 500 addresses:
//  - SSH: each task fetches a 100 KB configuration with `cat`; the baseline
//    is 500 runs of OpenSSH's `ssh` with the algorithms libssh2 agrees on,
//    50 at a time, each writing to a file, in the same run. Aim: at most 1.0
//    times its wall time, peak memory of run-tasks under 200 MiB, no record
//    lost, every record whole.
//  - Telnet: each task logs in to the scripted device and captures the same
//    configuration (figures only).
// The first SSH run of a fleet also keeps 500 new host keys; the baseline
// keeps none. Needs the throwaway account and private namespaces; run it as
//   bash tests/net/in_private_ssh_host.sh build/bench_fleet
#include "BackupBenchFiles.h"
#include "OpensshServer.h"
#include "ScriptedTelnetDevice.h"

#include "confdb/DatabaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int Targets = 500;
constexpr int Jobs = 50;
constexpr qsizetype ConfigurationSize = 100 * 1024;
constexpr double Aim = 1.0;
constexpr double MemoryAimMib = 200;

using Clock = std::chrono::steady_clock;

// Target i of the fleet: 127.0.0.1 up to 127.0.2.100.
QByteArray Address(int i)
{
    return "127.0." + QByteArray::number(i / 200) + '.' + QByteArray::number(i % 200 + 1);
}

struct Figures {
    double wallSeconds = 0;
    long peakKib = -1;  // -1: not measured
    int stored = 0;
    int whole = 0;
};

void Print(const char *title, const Figures &figures)
{
    std::printf("| %-32s | %8.2f s | ", title, figures.wallSeconds);
    if (figures.peakKib >= 0)
        std::printf("%8.1f MiB | ", figures.peakKib / 1024.0);
    else
        std::printf("%12s | ", "-");
    std::printf("%4d | %4d/%d |\n", Targets - figures.stored, figures.whole, Targets);
}

enum class Match { Exactly, Within };

// How many records the database holds, and how many hold the configuration.
void CountRecords(const QString &path, const QByteArray &expected, Match match, Figures &figures)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select ConfText from BackupData", -1, &statement, nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray text(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                              sqlite3_column_bytes(statement, 0));
        ++figures.stored;
        figures.whole += match == Match::Exactly ? text == expected : text.contains(expected);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

pid_t Spawn(const std::vector<QByteArray> &arguments, const QByteArray &output)
{
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0)
        throw std::runtime_error("cannot start " + arguments[0].toStdString());
    return child;
}

// One run of run-tasks over the folder's task files; its peak memory is its
// own, from the rusage of the child.
Figures RunTasks(const QString &programFolder, const QString &taskFolder, const QString &output)
{
    const auto start = Clock::now();
    const pid_t child = Spawn({TESSALY_CLI, "run-tasks", "--folder", programFolder.toUtf8(), "--jobs",
                               QByteArray::number(Jobs), taskFolder.toUtf8()},
                              output.toUtf8());
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("run-tasks was lost");
    Figures figures;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.peakKib = usage.ru_maxrss;
    std::printf("run-tasks ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return figures;
}

QString FleetFolder(const QTemporaryDir &scratch, const char *name)
{
    const QString folder = scratch.filePath(QString::fromLatin1(name));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

Figures SshFleet(const QTemporaryDir &scratch, const QString &configurationPath, const QByteArray &configuration)
{
    const QString folder = FleetFolder(scratch, "ssh-program");
    const QString tasks = FleetFolder(scratch, "ssh-tasks");
    for (int i = 0; i < Targets; ++i)
        WriteBenchFile(tasks + QStringLiteral("/device-%1.task").arg(i, 3, 10, QLatin1Char('0')),
                  "[Task]\nMethod=SSH\nTarget=" + Address(i) + "\nDatabase=SshFleet\nSshUser=" + OpensshServer::user()
                      + "\nSshPassword=" + OpensshServer::password() + "\n[Dialogue]\nsize=1\n1\\Expect=\" \"\n"
                      + "1\\Send=cat " + configurationPath.toUtf8() + "\n",
                  QFile::ReadOwner | QFile::WriteOwner);
    Figures figures = RunTasks(folder, tasks, scratch.filePath(QStringLiteral("ssh-lines.txt")));
    CountRecords(ConfigDbPath(folder, QStringLiteral("SshFleet")), configuration, Match::Exactly, figures);
    return figures;
}

// The same fetches with OpenSSH's client, Jobs at once, its password given by SSH_ASKPASS.
Figures SshClients(const QTemporaryDir &scratch, const QString &configurationPath, const QByteArray &configuration)
{
    const QString askpass = scratch.filePath(QStringLiteral("askpass.sh"));
    WriteBenchFile(askpass, "#!/bin/sh\nprintf '%s\\n' \"$TESSALY_TEST_SSH_PASSWORD\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("SSH_ASKPASS", askpass.toUtf8());
    qputenv("SSH_ASKPASS_REQUIRE", "force");
    const QString fetched = FleetFolder(scratch, "ssh-fetched");
    auto startOne = [&](int i) {
        return Spawn({"ssh", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                      "-o", "PreferredAuthentications=password", "-o", "LogLevel=ERROR", "-o",
                      "KexAlgorithms=curve25519-sha256", "-o", "Ciphers=aes128-ctr", "-o", "MACs=hmac-sha2-256",
                      OpensshServer::user() + '@' + Address(i), "cat " + configurationPath.toUtf8()},
                     (fetched + QStringLiteral("/%1.txt").arg(i)).toUtf8());
    };
    const auto start = Clock::now();
    int started = 0;
    for (; started < Jobs; ++started)
        startOne(started);
    for (int ended = 0; ended < Targets; ++ended) {
        if (::waitpid(-1, nullptr, 0) < 0)
            throw std::runtime_error("an ssh client was lost");
        if (started < Targets)
            startOne(started++);
    }
    Figures figures;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < Targets; ++i) {
        QFile file(fetched + QStringLiteral("/%1.txt").arg(i));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        figures.stored += !text.isEmpty();
        figures.whole += text == configuration;
    }
    return figures;
}

Figures TelnetFleet(const QTemporaryDir &scratch, const QByteArray &configuration)
{
    using Device = ScriptedTelnetDevice;
    Device fleet({Device::Send("Username: "), Device::Await("backup"), Device::Send("Password: "),
                  Device::Await("secret"), Device::Send("\r\nrouter#"), Device::Await("show run"),
                  Device::Send(configuration + "router#"), Device::Await("exit"), Device::Close()},
                 23, "0.0.0.0", Device::Serving::AllAtOnce);
    const QString folder = FleetFolder(scratch, "telnet-program");
    const QString tasks = FleetFolder(scratch, "telnet-tasks");
    for (int i = 0; i < Targets; ++i)
        WriteBenchFile(tasks + QStringLiteral("/device-%1.task").arg(i, 3, 10, QLatin1Char('0')),
                  "[Task]\nMethod=Telnet\nTarget=" + Address(i)
                      + "\nDatabase=TelnetFleet\n[Dialogue]\nsize=4\n1\\Expect=Username:\n1\\Send=backup\n"
                        "2\\Expect=Password:\n2\\Send=secret\n3\\Expect=router#\n3\\Send=show run\n"
                        "4\\Expect=router#\n4\\Send=exit\n",
                  QFile::ReadOwner | QFile::WriteOwner);
    Figures figures = RunTasks(folder, tasks, scratch.filePath(QStringLiteral("telnet-lines.txt")));
    CountRecords(ConfigDbPath(folder, QStringLiteral("TelnetFleet")), configuration, Match::Within, figures);
    return figures;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        OpensshServer::user();
        QTemporaryDir scratch;
        const QByteArray configuration = BenchConfiguration(ConfigurationSize);
        const QString configurationPath = WriteSharedConfiguration(scratch, configuration);

        // sshd lets only 10 logins wait at once by default; both sides get 50.
        OpensshServer server(OpensshServer::ForcedScript{"exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n",
                                                         "MaxStartups 100\n", "0.0.0.0"});
        std::printf("%d targets, %d at a time, each fetching %lld bytes\n", Targets, Jobs,
                    static_cast<long long>(ConfigurationSize));
        const Figures baseline = SshClients(scratch, configurationPath, configuration);
        const Figures ssh = SshFleet(scratch, configurationPath, configuration);
        const Figures telnet = TelnetFleet(scratch, configuration);

        std::printf("| %-32s | %10s | %12s | lost | whole    |\n", "", "wall", "peak memory");
        Print("ssh client, libssh2's algorithms", baseline);
        Print("run-tasks, SSH", ssh);
        Print("run-tasks, Telnet", telnet);
        const double ratio = ssh.wallSeconds / baseline.wallSeconds;
        const bool met = ratio <= Aim && ssh.peakKib / 1024.0 < MemoryAimMib && ssh.whole == Targets;
        std::printf("run-tasks SSH / ssh clients: %.2f (aim: at most %.1f, under %.0f MiB, every record whole) %s\n",
                    ratio, Aim, MemoryAimMib, met ? "met" : "NOT MET");
        return met ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_fleet: %s\n", error.what());
        return 2;
    }
}
