// The SSH terminal against OpenSSH's sshd: from Enter on `cat FILE` to the
// file's last line in the shown pane, for a 100 KB file, against OpenSSH's
// own client fetching the same file from the same sshd into a pipe, in the
// same run. Two baselines: `ssh HOST cat FILE` as typed (its login included),
// and the same command over a connection already logged in (a control
// master), which, like the terminal's Enter, costs only the command.
// Aim: at most twice the logged-in baseline. Needs the throwaway account and
// private namespaces; run it as
//   bash tests/net/in_private_ssh_host.sh build/bench_ssh_terminal
#include "BenchSummary.h"
#include "OpensshServer.h"

#include "net/Ipv4Address.h"
#include "net/KnownHosts.h"
#include "terminal/SshTerminal.h"
#include "workspace/pane/ConfigPane.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr qsizetype FileSize = 100 * 1024;

// sshd, a 100 KB configuration the account can read, and OpenSSH's client
// set up to log in with the account's password and to share one connection.
class Peer {
public:
    Peer()
    {
        QFile::setPermissions(scratch_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ExeOther);
        QByteArray contents;
        for (int number = 1; contents.size() < FileSize; ++number)
            contents += "interface GigabitEthernet0/" + QByteArray::number(number)
                        + " description uplink to the core switch\n";
        contents.truncate(contents.lastIndexOf('\n', FileSize - 1) + 1);
        lastLine_ = QString::fromUtf8(contents.sliced(contents.lastIndexOf('\n', contents.size() - 2) + 1).chopped(1));
        size_ = contents.size();
        write(file(), contents, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        const QString askpass = scratch_.filePath(QStringLiteral("askpass.sh"));
        write(askpass, "#!/bin/sh\nprintf '%s\\n' \"$TESSALY_TEST_SSH_PASSWORD\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("SSH_ASKPASS", askpass.toUtf8());
        qputenv("SSH_ASKPASS_REQUIRE", "force");
        if (QProcess::execute(QStringLiteral("ssh"), options() + QStringList{"-M", "-f", "-N", login()}) != 0)
            throw std::runtime_error("ssh could not open its shared connection");
    }
    ~Peer() { QProcess::execute(QStringLiteral("ssh"), options() + QStringList{"-O", "exit", login()}); }

    QString file() const { return scratch_.filePath(QStringLiteral("running-config.txt")); }
    const QString &lastLine() const { return lastLine_; }
    qsizetype size() const { return size_; }
    static QString login() { return QString::fromUtf8(OpensshServer::user()) + QStringLiteral("@127.0.0.1"); }
    // libssh2's algorithms, so the programs are compared, not the algorithms.
    QStringList options(bool shared = true) const
    {
        QStringList options{"-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                            "-o", "PreferredAuthentications=password", "-o", "LogLevel=ERROR", "-o",
                            "KexAlgorithms=curve25519-sha256", "-o", "Ciphers=aes128-ctr", "-o", "MACs=hmac-sha2-256"};
        if (shared)
            options << "-S" << scratch_.filePath(QStringLiteral("master"));
        return options;
    }

private:
    static void write(const QString &path, const QByteArray &contents, QFile::Permissions permissions)
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        out.close();
        QFile::setPermissions(path, permissions);
    }

    OpensshServer server_;
    QTemporaryDir scratch_;
    QString lastLine_;
    qsizetype size_ = 0;
};

// Made by main, inside the application's lifetime.
Peer *ThePeerOfTheRun = nullptr;

Peer &ThePeer()
{
    return *ThePeerOfTheRun;
}

// Wall time, since the work is split between processes; the mean over the iterations.
void ReportWallTime(benchmark::State &state, double totalSeconds)
{
    state.counters["wall_ms"] = totalSeconds * 1000 / static_cast<double>(state.iterations());
}

bool LastLinesHold(const ConfigPane &pane, const QString &line)
{
    QTextBlock block = pane.document()->lastBlock();
    for (int i = 0; i < 3 && block.isValid(); ++i, block = block.previous()) {
        if (block.text() == line)
            return true;
    }
    return false;
}

// Runs the event loop as the program's does until `done`, at most 30 s;
// whether it came.
template <typename Done>
bool Await(Done done)
{
    const QDeadlineTimer limit(30'000);
    // Wakes the wait when nothing else does, so the limit is seen.
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_SshTerminalCat(benchmark::State &state)
{
    Peer &peer = ThePeer();
    QTemporaryDir programFolder;
    ConfigPane pane;
    pane.resize(500, 575);
    pane.show();
    SshTerminal terminal(pane, KnownHosts::InFolder(programFolder.path()), [](const HostKeyDecision &) { return true; });
    terminal.Connect(TypedTarget{*ParseIpv4Address("127.0.0.1"), {}, {}}, OpensshServer::user(),
                     OpensshServer::password());
    if (!Await([&] { return !terminal.isConnecting(); }) || !terminal.isActive()) {
        state.SkipWithError("the terminal could not log in");
        return;
    }
    if (!Await([&] { return pane.configurationText().endsWith("$ "); })) {
        state.SkipWithError("no login prompt");
        return;
    }
    const QString command = "cat " + peer.file();
    double totalSeconds = 0;
    for (auto _ : state) {
        pane.setConfigurationText({});
        for (const QChar typed : command)
            terminal.MyConfKeyPress(typed);
        QElapsedTimer sinceEnter;
        sinceEnter.start();
        terminal.MyConfKeyPress(u'\r');
        if (!Await([&] { return LastLinesHold(pane, peer.lastLine()); })) {
            state.SkipWithError("the file's last line never showed");
            return;
        }
        const double seconds = static_cast<double>(sinceEnter.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        // The prompt after it belongs to this command, not to the next.
        if (!Await([&] { return pane.document()->lastBlock().text().endsWith("$ "); })) {
            state.SkipWithError("no prompt after the file");
            return;
        }
    }
    ReportWallTime(state, totalSeconds);
    terminal.Close();
}
BENCHMARK(BM_SshTerminalCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

void RunSshCat(benchmark::State &state, bool shared)
{
    Peer &peer = ThePeer();
    const QStringList arguments = peer.options(shared) + QStringList{Peer::login(), "cat " + peer.file()};
    double totalSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer sinceStart;
        sinceStart.start();
        QProcess ssh;
        ssh.start(QStringLiteral("ssh"), arguments);
        ssh.closeWriteChannel();
        if (!ssh.waitForFinished(30'000) || ssh.readAllStandardOutput().size() != peer.size()) {
            state.SkipWithError("ssh did not fetch the file");
            return;
        }
        const double seconds = static_cast<double>(sinceStart.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
    }
    ReportWallTime(state, totalSeconds);
}

void BM_OpensshCatLoggedIn(benchmark::State &state)
{
    RunSshCat(state, true);
}
BENCHMARK(BM_OpensshCatLoggedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

void BM_OpensshCatWithLogin(benchmark::State &state)
{
    RunSshCat(state, false);
}
BENCHMARK(BM_OpensshCatWithLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Peer peer;
    ThePeerOfTheRun = &peer;
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"terminal Enter to last line vs ssh cat, logged in",
                                     {"BM_SshTerminalCat", "wall_ms"},
                                     {"BM_OpensshCatLoggedIn", "wall_ms"},
                                     2.0},
                                    {"terminal Enter to last line vs ssh HOST cat FILE",
                                     {"BM_SshTerminalCat", "wall_ms"},
                                     {"BM_OpensshCatWithLogin", "wall_ms"},
                                     2.0}});
}
