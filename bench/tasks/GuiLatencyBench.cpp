// How long the GUI thread is kept busy while the window's 100 loaded tasks
// run at once: a program folder with 100 Telnet task files, all starting at
// the same second a few seconds ahead (one-shot), loaded by the program's own
// ProgramTasks under an offscreen QApplication; once without a window, once
// with the task monitor shown, and with the monitor shown over a run log that
// holds a year of daily runs of the same files. A 5 ms timer on the GUI thread measures the
// gaps between its ticks from the end of loading until every run has ended;
// loading itself holds the GUI thread for as long as it takes, measured
// apart. Aim: no gap over 50 ms. Beside each gap, the CPU time the GUI
// thread itself spent in it tells work on the GUI thread from a thread that
// waited for a core (the runs' 100 threads share the machine's cores with it).
//
// Every 127.x.y.z is loopback in a private network namespace, so one
// scripted Telnet device on 0.0.0.0:23 stands for 100 devices; run it as
//   bash tests/net/in_private_network.sh build/bench_gui_latency
#include "BackupBenchFiles.h"
#include "ScriptedTelnetDevice.h"

#include "app/ProgramTasks.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/DefaultDatabase.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/runs/TaskRunLog.h"
#include "tasks/ui/AutoTaskControlForm.h"
#include "uikit/Messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <time.h>
#include <vector>

namespace {

constexpr int Tasks = TaskModel::Capacity;
constexpr qsizetype ConfigurationSize = 100 * 1024;
constexpr int LeadSeconds = 5;
constexpr int ProbeMs = 5;
constexpr double AimMs = 50;
constexpr int GiveUpSeconds = 120;
// Earlier runs of the 100 tasks in the run log of the last scenario.
constexpr int HistoryRuns = 365;

// Task i's device: 127.0.0.1 up to 127.0.0.100.
QByteArray Address(int i)
{
    return "127.0." + QByteArray::number(i / 200) + '.' + QByteArray::number(i % 200 + 1);
}

void WriteTaskFiles(const QString &programFolder, const QDateTime &start)
{
    const QString tasks = programFolder + QStringLiteral("/Tasks");
    if (!QDir().mkpath(tasks))
        throw std::runtime_error("cannot make " + tasks.toStdString());
    QFile::setPermissions(tasks, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int i = 0; i < Tasks; ++i) {
        const QString path = tasks + QStringLiteral("/device-%1.task").arg(i, 3, 10, QLatin1Char('0'));
        const QByteArray text = "[Task]\nMethod=Telnet\nTarget=" + Address(i)
                                + "\nDatabase=Latency\n[Dialogue]\nsize=4\n1\\Expect=Username:\n1\\Send=backup\n"
                                  "2\\Expect=Password:\n2\\Send=secret\n3\\Expect=router#\n3\\Send=show run\n"
                                  "4\\Expect=router#\n4\\Send=exit\n[Schedule]\nStart="
                                + DateTimeText(start) + '\n';
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Records in the database, and how many hold the whole configuration.
std::pair<int, int> CountRecords(const QString &path, const QByteArray &expected)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select ConfText from BackupData", -1, &statement, nullptr);
    int stored = 0;
    int whole = 0;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray text(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                              sqlite3_column_bytes(statement, 0));
        ++stored;
        whole += text.contains(expected);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return {stored, whole};
}

struct Figures {
    double loadMs = 0;
    double openMs = 0;  // the monitor's first showing, which reads the whole run log
    double maxGapMs = 0;
    double p99GapMs = 0;
    double maxGapAtSeconds = 0;  // when the largest gap ended, from the start second
    double maxGapBusyMs = 0;     // the CPU time the GUI thread spent in the largest gap
    double maxBusyMs = 0;        // the most CPU time the GUI thread spent between two ticks
    int gaps = 0;
    int stored = 0;
    int whole = 0;
    int failed = 0;
    int notEnded = 0;
    double wallSeconds = 0;  // from the start second to the end of the last run
};

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

bool Ended(TaskState state)
{
    return state == TaskState::Finished || state == TaskState::Failed || state == TaskState::Canceled
           || state == TaskState::StartPassed;
}

// The run log's lines with the program folder's path as a placeholder, so
// another scenario can take them as its history.
constexpr char FolderPlaceholder[] = "<program folder>";

// `history`: run-log lines the program folder has from earlier runs;
// `runLog` receives the lines of this one.
Figures RunScenario(bool withMonitor, const QByteArray &configuration, const QByteArray &history = {},
                    QByteArray *runLog = nullptr)
{
    QTemporaryDir programFolder;
    const QByteArray folderBytes = programFolder.path().toUtf8();
    if (!history.isEmpty()) {
        QFile log(TaskRunLogPath(programFolder.path()));
        QByteArray lines = history;
        lines.replace(FolderPlaceholder, folderBytes);
        if (!log.open(QIODevice::WriteOnly) || log.write(lines) != lines.size())
            throw std::runtime_error("cannot write " + log.fileName().toStdString());
        log.close();
        log.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // A whole second, so the files' start texts name the moment itself.
    QDateTime start = QDateTime::currentDateTime().addSecs(LeadSeconds);
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    WriteTaskFiles(programFolder.path(), start);
    // As the program's start makes it before the tasks are loaded.
    if (const DefaultDatabaseResult made = EnsureDefaultDatabase(programFolder.path());
        made.state == DefaultDatabaseState::CreationFailed)
        throw std::runtime_error("cannot make ConfDB.db: " + made.detail.toStdString());

    Figures figures;
    QElapsedTimer loading;
    loading.start();
    ProgramTasks tasks(programFolder.path());
    figures.loadMs = loading.nsecsElapsed() / 1e6;
    if (!tasks.Unloaded.empty())
        throw std::runtime_error("not loaded: " + tasks.Unloaded.front().why.toStdString());

    std::unique_ptr<TAutoTaskControlForm> monitor;
    if (withMonitor) {
        monitor = std::make_unique<TAutoTaskControlForm>(tasks.Model, tasks.Scheduler, tasks.Unloaded,
                                                         programFolder.path(), QDateTime::currentDateTime());
        QElapsedTimer opening;
        opening.start();
        monitor->show();
        figures.openMs = opening.nsecsElapsed() / 1e6;
    }

    // The probe's own work stays small: no local-time conversion per tick.
    const qint64 startMs = start.toMSecsSinceEpoch();
    std::vector<double> gaps;
    QElapsedTimer sinceTick;
    double busyBefore = ThreadCpuMs();
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(ProbeMs);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e6;
        const double busy = ThreadCpuMs();
        if (gap > figures.maxGapMs) {
            figures.maxGapMs = gap;
            figures.maxGapBusyMs = busy - busyBefore;
            figures.maxGapAtSeconds = (QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;
        }
        figures.maxBusyMs = std::max(figures.maxBusyMs, busy - busyBefore);
        gaps.push_back(gap);
        sinceTick.start();
        busyBefore = busy;
        int ended = 0;
        for (int i = 0; i < Tasks; ++i)
            ended += Ended(tasks.Model.State(i));
        const qint64 sinceStartMs = QDateTime::currentMSecsSinceEpoch() - startMs;
        if ((ended == Tasks && tasks.Scheduler.RunsUnderWay() == 0) || sinceStartMs > GiveUpSeconds * 1000) {
            figures.wallSeconds = sinceStartMs / 1000.0;
            figures.notEnded = Tasks - ended;
            loop.quit();
        }
    });
    sinceTick.start();
    probe.start();
    loop.exec();
    probe.stop();

    for (int i = 0; i < Tasks; ++i)
        figures.failed += tasks.Model.State(i) == TaskState::Failed;
    std::tie(figures.stored, figures.whole)
        = CountRecords(ConfigDbPath(programFolder.path(), QStringLiteral("Latency")), configuration);
    if (runLog) {
        QFile log(TaskRunLogPath(programFolder.path()));
        *runLog = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        runLog->replace(folderBytes, FolderPlaceholder);
    }
    figures.gaps = static_cast<int>(gaps.size());
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        figures.p99GapMs = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    }
    monitor.reset();
    tasks.Close();
    return figures;
}

void Print(const char *scenario, const Figures &figures)
{
    std::printf("| %-22s | %7.1f ms | %8.1f ms | %8.1f ms | %8.1f ms | %3d/%d (%3d whole) | %6d | %7.2f s |\n",
                scenario, figures.loadMs, figures.maxGapMs, figures.p99GapMs, figures.maxBusyMs, figures.stored, Tasks, figures.whole,
                figures.failed, figures.wallSeconds);
    std::printf("  largest gap ended %.2f s after the start second; the GUI thread ran %.1f ms of it\n",
                figures.maxGapAtSeconds, figures.maxGapBusyMs);
    if (figures.openMs > 0)
        std::printf("  showing the monitor held the GUI thread %.1f ms\n", figures.openMs);
    if (figures.notEnded > 0)
        std::printf("  %d runs had not ended after %d s\n", figures.notEnded, GiveUpSeconds);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // A run's message would wait for a person: it is printed instead.
    SetMessageSink([](MessageKind, const QString &text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });
    try {
        const QByteArray configuration = BenchConfiguration(ConfigurationSize);
        using Device = ScriptedTelnetDevice;
        Device fleet({Device::Send("Username: "), Device::Await("backup"), Device::Send("Password: "),
                      Device::Await("secret"), Device::Send("\r\nrouter#"), Device::Await("show run"),
                      Device::Send(configuration + "router#"), Device::Await("exit"), Device::Close()},
                     23, "0.0.0.0", Device::Serving::AllAtOnce);
        std::printf("%d Telnet tasks starting at one second, each fetching %lld bytes; GUI probe every %d ms\n", Tasks,
                    static_cast<long long>(ConfigurationSize), ProbeMs);
        QByteArray runLog;
        const Figures alone = RunScenario(false, configuration, {}, &runLog);
        const Figures monitored = RunScenario(true, configuration);
        // A year of daily runs of the same files before this one.
        const Figures aYearOn = RunScenario(true, configuration, runLog.repeated(HistoryRuns));

        std::printf("| %-22s | %10s | %11s | %11s | %11s | %-19s | %6s | %9s |\n", "scenario", "load", "max gap",
                    "p99 gap", "max busy", "stored", "failed", "wall");
        Print("tasks, no window", alone);
        Print("tasks, monitor shown", monitored);
        Print("monitor, a year's log", aYearOn);
        std::printf("  (the run log held %lld lines before the last scenario's runs)\n",
                    static_cast<long long>(runLog.count('\n')) * HistoryRuns);
        const double largest = std::max({alone.maxGapMs, monitored.maxGapMs, aYearOn.maxGapMs});
        const bool met = largest <= AimMs && alone.whole == Tasks && monitored.whole == Tasks && aYearOn.whole == Tasks;
        std::printf("largest GUI gap while the runs ran: %.1f ms (aim: at most %.0f ms, every record whole) %s\n",
                    largest, AimMs, met ? "met" : "NOT MET");
        return met ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_gui_latency: %s\n", error.what());
        return 2;
    }
}
