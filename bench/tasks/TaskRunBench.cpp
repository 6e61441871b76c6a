// 50 task runs at once, as the scheduler starts them (one thread each, all
// storing into one database), against the test peers:
//  - SSH: each run fetches a 100 KB configuration with `cat` from OpenSSH's
//    sshd; the baseline is the same 50 fetches by OpenSSH's own `ssh` client
//    in parallel, each writing to a file, with the algorithms libssh2 agrees
//    on (shown with the client's own choice too), measured in the same run.
//    Aim: at most 1.5 times the baseline's wall time (median of three
//    rounds), no record lost.
//  - Telnet: each run logs in to a scripted device of its own and captures the
//    same configuration (figures only: the dialogue's fixed pauses dominate).
// Needs the throwaway account and private namespaces; run it as
//   bash tests/net/in_private_ssh_host.sh build/bench_task_runs
#include "BackupBenchFiles.h"
#include "OpensshServer.h"
#include "ScriptedTelnetDevice.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "tasks/runs/TaskRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int Runs = 50;
constexpr qsizetype ConfigurationSize = 100 * 1024;
constexpr double Aim = 1.5;
// The machine is shared: the median of a few rounds is steadier than one.
constexpr int Rounds = 3;
constexpr uint16_t FirstTelnetPort = 2301;

using Clock = std::chrono::steady_clock;

// The peak resident size of this process since the last reset, in KiB.
long PeakKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Figures {
    double wallSeconds = 0;
    long peakKib = 0;
    int complete = 0;  // fetches whose text arrived whole
};

void Print(const char *title, const Figures &figures)
{
    std::printf("%-34s wall %7.3f s   per run %7.1f ms   peak memory %7.1f MiB   complete %d/%d\n", title,
                figures.wallSeconds, figures.wallSeconds * 1000 / Runs, figures.peakKib / 1024.0, figures.complete,
                Runs);
}

// The records of the database whose text is `expected`, or holds it whole.
enum class Match { Exactly, Within };
int WholeRecords(const QString &path, const QByteArray &expected, Match match)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select ConfText from BackupData", -1, &statement, nullptr);
    int whole = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        const QByteArray text(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                              sqlite3_column_bytes(statement, 0));
        whole += match == Match::Exactly ? text == expected : text.contains(expected);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return whole;
}

// One task per run, all alike, numbered from 1.
std::vector<TaskSpec> Tasks(const ATTask &task, const std::vector<std::pair<QByteArray, QByteArray>> &lines)
{
    std::vector<TaskSpec> specs(Runs);
    for (int i = 0; i < Runs; ++i) {
        specs[i].taskNumber = i + 1;
        specs[i].task = task;
        for (const auto &[expect, send] : lines) {
            (void)specs[i].dialogue.AppendExpectString(expect);
            (void)specs[i].dialogue.AppendSendString(send);
        }
    }
    return specs;
}

// Runs every task at once, one thread each, as the scheduler does.
Figures RunAll(const std::vector<TaskSpec> &specs, const std::vector<TaskRunEnvironment> &environments)
{
    TaskRunSlots runSlots;
    ResetPeak();
    const auto start = Clock::now();
    {
        std::vector<std::jthread> runs;
        for (int i = 0; i < Runs; ++i)
            runs.emplace_back([&specs, &runSlots, &environments, i] {
                RunTask(specs[i], runSlots.Claim(specs[i].taskNumber), environments[i]);
            });
    }
    Figures figures;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.peakKib = PeakKib();
    return figures;
}

Figures SshTaskRuns(const QString &folder, const QString &database, const QString &configurationPath,
                    const QByteArray &configuration)
{
    if (CreateBackupDatabase(folder, database).outcome != BackupDatabaseOutcome::Created)
        throw std::runtime_error("cannot create the database " + database.toStdString());
    ATTask task;
    task.UseTelnet = false;
    task.TargetIp = "127.0.0.1";
    task.DbFileName = (database + QStringLiteral(".db")).toUtf8();
    task.SshUser = OpensshServer::user();
    task.SshPassword = OpensshServer::password();
    const std::vector<TaskSpec> specs = Tasks(task, {{ATCommand::WildcardExpect, "cat " + configurationPath.toUtf8()}});
    TaskRunEnvironment env;
    env.programFolder = folder;
    Figures figures = RunAll(specs, std::vector<TaskRunEnvironment>(Runs, env));
    figures.complete = WholeRecords(ConfigDbPath(folder, database), configuration, Match::Exactly);
    return figures;
}

// The resident size of a running process in KiB; 0 once it has ended.
long ResidentKib(pid_t process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// OpenSSH's client with the algorithms it prefers, or with those libssh2
// agrees on with sshd (its defaults include a costlier post-quantum key
// exchange), so the comparison is between the programs, not the algorithms.
enum class ClientAlgorithms { Own, AsLibssh2 };

// The same fetches with OpenSSH's client, its password given by SSH_ASKPASS.
// Its peak memory is the largest sum of the clients' resident sizes, sampled
// while they run (a child's own peak figure would count this process too).
Figures SshClientBaseline(const QTemporaryDir &scratch, const QString &configurationPath,
                          const QByteArray &configuration, ClientAlgorithms algorithms)
{
    const QString askpass = scratch.filePath(QStringLiteral("askpass.sh"));
    WriteBenchFile(askpass, "#!/bin/sh\nprintf '%s\\n' \"$TESSALY_TEST_SSH_PASSWORD\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("SSH_ASKPASS", askpass.toUtf8());
    qputenv("SSH_ASKPASS_REQUIRE", "force");
    const QByteArray login = OpensshServer::user() + "@127.0.0.1";
    const QByteArray command = "cat " + configurationPath.toUtf8();
    std::vector<const char *> arguments{"ssh", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no",
                                        "-o", "UserKnownHostsFile=/dev/null", "-o",
                                        "PreferredAuthentications=password", "-o", "LogLevel=ERROR"};
    if (algorithms == ClientAlgorithms::AsLibssh2)
        arguments.insert(arguments.end(), {"-o", "KexAlgorithms=curve25519-sha256", "-o", "Ciphers=aes128-ctr",
                                           "-o", "MACs=hmac-sha2-256"});
    arguments.insert(arguments.end(), {login.constData(), command.constData(), nullptr});

    const auto start = Clock::now();
    std::vector<pid_t> clients;
    for (int i = 0; i < Runs; ++i) {
        const QByteArray output = scratch.filePath(QStringLiteral("fetch-%1.txt").arg(i)).toUtf8();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t client = 0;
        if (posix_spawnp(&client, "ssh", &files, nullptr, const_cast<char *const *>(arguments.data()), environ) != 0)
            throw std::runtime_error("cannot start ssh");
        posix_spawn_file_actions_destroy(&files);
        clients.push_back(client);
    }
    long peakKib = 0;
    for (size_t running = clients.size(); running > 0;) {
        long residentKib = 0;
        for (const pid_t client : clients)
            residentKib += ResidentKib(client);
        peakKib = std::max(peakKib, residentKib);
        while (running > 0 && waitpid(-1, nullptr, WNOHANG) > 0)
            --running;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Figures figures;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.peakKib = peakKib;
    for (int i = 0; i < Runs; ++i) {
        QFile fetched(scratch.filePath(QStringLiteral("fetch-%1.txt").arg(i)));
        figures.complete += fetched.open(QIODevice::ReadOnly) && fetched.readAll() == configuration;
    }
    return figures;
}

Figures TelnetTaskRuns(const QString &folder, const QByteArray &configuration)
{
    using Device = ScriptedTelnetDevice;
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < Runs; ++i)
        devices.push_back(std::make_unique<Device>(
            std::vector<Device::Step>{Device::Send("Username: "), Device::Await("backup"), Device::Send("Password: "),
                                      Device::Await("secret"), Device::Send("\r\nrouter#"), Device::Await("show run"),
                                      Device::Send(configuration + "router#"), Device::Await("exit"),
                                      Device::Close()},
            static_cast<uint16_t>(FirstTelnetPort + i)));
    if (CreateBackupDatabase(folder, QStringLiteral("TelnetBench")).outcome != BackupDatabaseOutcome::Created)
        throw std::runtime_error("cannot create the database TelnetBench");
    ATTask task;
    task.TargetIp = "127.0.0.1";
    task.DbFileName = "TelnetBench.db";
    const std::vector<TaskSpec> specs =
        Tasks(task, {{"Username:", "backup"}, {"Password:", "secret"}, {"router#", "show run"}, {"router#", "exit"}});
    std::vector<TaskRunEnvironment> environments(Runs);
    for (int i = 0; i < Runs; ++i) {
        environments[i].programFolder = folder;
        environments[i].telnetPort = static_cast<uint16_t>(FirstTelnetPort + i);
    }
    Figures figures = RunAll(specs, environments);
    // The capture holds the prompts around the configuration too.
    figures.complete = WholeRecords(ConfigDbPath(folder, QStringLiteral("TelnetBench")), configuration, Match::Within);
    return figures;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        OpensshServer::user();
        QTemporaryDir scratch;
        QTemporaryDir folder;
        const QByteArray configuration = BenchConfiguration(ConfigurationSize);
        const QString configurationPath = WriteSharedConfiguration(scratch, configuration);
        QDir().mkpath(ConfigDbFolder(folder.path()));

        // sshd lets only 10 logins wait at once by default; both sides get 50.
        OpensshServer server(OpensshServer::ForcedScript{"exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n",
                                                         "MaxStartups 100\n"});
        std::printf("%d runs at once, each fetching %lld bytes; %d rounds, the ratio of each round's pair\n", Runs,
                    static_cast<long long>(ConfigurationSize), Rounds);
        std::vector<double> ratios;
        int lost = 0;
        for (int round = 1; round <= Rounds; ++round) {
            const Figures ownAlgorithms =
                SshClientBaseline(scratch, configurationPath, configuration, ClientAlgorithms::Own);
            const Figures baseline =
                SshClientBaseline(scratch, configurationPath, configuration, ClientAlgorithms::AsLibssh2);
            const Figures ssh = SshTaskRuns(folder.path(), QStringLiteral("SshBench%1").arg(round), configurationPath,
                                            configuration);
            Print("ssh client, its own algorithms", ownAlgorithms);
            Print("ssh client, libssh2's (baseline)", baseline);
            Print("SSH task runs", ssh);
            ratios.push_back(ssh.wallSeconds / baseline.wallSeconds);
            lost += Runs - ssh.complete;
            std::printf("  round %d: SSH task runs / baseline = %.2f (/ ssh with its own algorithms = %.2f)\n", round,
                        ratios.back(), ssh.wallSeconds / ownAlgorithms.wallSeconds);
        }
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 2];
        std::printf("SSH task runs / baseline, median of %d rounds: %.2f (aim: at most %.1f) %s; records lost: %d\n",
                    Rounds, ratio, Aim, ratio <= Aim ? "met" : "NOT MET", lost);

        Print("Telnet task runs", TelnetTaskRuns(folder.path(), configuration));
        return ratio <= Aim && lost == 0 ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_task_runs: %s\n", error.what());
        return 2;
    }
}
