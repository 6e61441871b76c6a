// The fleet audit of 1,000 databases, each holding one generated configuration
// of about 100 KB, with the default template: `tessaly-cli audit` as a process
// against one `grep -c -P` with the template's expressions joined by "|" over
// the same texts exported as files, the floor of a multi-pattern scan. Also
// the audit in this process with the prefilter and without it (every rule on
// every line). Ends with a table of wall times, the ratio and peak memory.
#include "BenchSummary.h"
#include "GeneratedConfig.h"
#include "GrepYardstick.h"

#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "audit/FleetAudit.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One lazily built fleet in a temporary folder feeds four benchmarks: two spawn a child process
// through RunProcess, two call RunAudit in this process through RunInProcess. Each run appends its
// figures to the shared map Measured under a key, and the repetitions of a benchmark add to the
// same entry. The counters given to the benchmark library and the closing table are both medians
// taken from that map. main therefore builds the fleet first, runs the benchmarks next and prints
// the table last.
extern char **environ;

namespace {

constexpr int Databases = 1000;
constexpr qsizetype ConfigBytes = 100 * 1024;

// Created on first use and removed with its contents at program exit. The databases, the exported
// texts and the captured process output all live in it.
QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A configuration of about 100 KB, a little different for every database.
QByteArray Configuration(int index)
{
    static const QString longer = GeneratedConfiguration(4000);
    QByteArray text = longer.toUtf8().left(ConfigBytes);
    // The cut at ConfigBytes can fall inside a line, so the partial last line is dropped, keeping
    // its predecessor's newline.
    text.truncate(text.lastIndexOf('\n') + 1);
    // For index 7, "hostname X" becomes "hostname dev7-X", so the finished text can end up
    // slightly off ConfigBytes.
    text.replace("hostname ", QByteArray("hostname dev") + QByteArray::number(index) + "-");
    return text + "end\n";
}

void Check(int code, sqlite3 *db)
{
    // SQLITE_DONE counts as success because that is what sqlite3_step returns once an insert has
    // finished.
    if (code != SQLITE_OK && code != SQLITE_DONE) {
        std::fprintf(stderr, "SQLite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The program folder with its 1,000 backup databases, and the texts as files.
struct Fleet {
    QString programFolder;
    std::vector<std::string> files;
    qint64 bytes = 0;
};

const Fleet &TheFleet()
{
    // The static initializer runs once, so later calls return the same fleet and cost the
    // benchmarks nothing.
    static const Fleet fleet = [] {
        Fleet made{Folder().path(), {}, 0};
        QDir(made.programFolder).mkpath(QStringLiteral("ConfDB"));
        QDir(made.programFolder).mkpath(QStringLiteral("texts"));
        for (int i = 0; i < Databases; ++i) {
            const QByteArray text = Configuration(i);
            made.bytes += text.size();
            // Pads the index to four digits: 7 gives D0007 and 999 gives D0999.
            const QString name = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
            sqlite3 *db = nullptr;
            Check(sqlite3_open((made.programFolder + "/ConfDB/" + name + ".db").toUtf8().constData(), &db), db);
            // With synchronous off, SQLite does not wait for the disk on each write. That speeds
            // up the setup, and losing this throwaway data in a crash would not matter.
            Check(sqlite3_exec(db,
                               "PRAGMA synchronous=OFF; CREATE TABLE BackupData(id INTEGER PRIMARY KEY AUTOINCREMENT "
                               "NOT NULL, RecordName TEXT(40) NOT NULL, ConfText text NOT NULL, TpMap BLOB);",
                               nullptr, nullptr, nullptr),
                  db);
            sqlite3_stmt *insert = nullptr;
            Check(sqlite3_prepare_v2(db, "insert into BackupData values (NULL,?1,?2,NULL);", -1, &insert, nullptr), db);
            sqlite3_bind_text(insert, 1, "2026-12-15 03:00:00", -1, SQLITE_STATIC);
            // SQLITE_STATIC makes SQLite use the buffer in place without copying it, so text must
            // stay alive and unchanged until the statement is finalized below.
            sqlite3_bind_text(insert, 2, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
            Check(sqlite3_step(insert), db);
            sqlite3_finalize(insert);
            sqlite3_close(db);
            const QString file = made.programFolder + "/texts/" + name + ".txt";
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            // The same bytes go to the file as to the record, so grep and the audit scan identical
            // text.
            out.write(text);
            made.files.push_back(file.toStdString());
        }
        return made;
    }();
    return fleet;
}

// Wall milliseconds and peak resident megabytes of each run, by benchmark.
struct Figures {
    std::vector<double> wallMs;
    std::vector<double> peakMb;
};
std::map<std::string, Figures> Measured;

// Takes a copy, so sorting leaves the caller's run order alone. An even count yields the upper
// middle value: 900 and 1000 give 1000. No values give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `arguments` with its output to a file (GNU grep stops at the first
// match when it writes to /dev/null), recording its wall time and peak memory.
void RunProcess(benchmark::State &state, const std::string &key, const std::vector<std::string> &arguments)
{
    // The pointers refer into the strings of arguments, which must outlive the spawn. The list
    // ends with a null pointer, as posix_spawnp requires.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    static const std::string output = Folder().filePath(QStringLiteral("output.txt")).toStdString();
    Figures &figures = Measured[key];
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The audit's count of records missing an expectation is no news here.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The clock starts before the spawn, so process start-up is part of the measured time.
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        // Looks the program up on PATH when its name has no slash, which is how plain "grep" is
        // found. Failure comes back as a non-zero return value.
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        // The order matters: wait4 runs only after a successful spawn, and status is read only
        // once the child has been reaped. Exit code 1 is accepted because grep uses it for "no
        // line matched"; its errors give 2.
        if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("the process did not run");
            return;
        }
        const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
        figures.wallMs.push_back(wall.count());
        // wait4 reports the usage of this one child, so earlier runs don't raise the peak. Linux
        // gives ru_maxrss in kilobytes, hence the division.
        figures.peakMb.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    // Covers the runs so far, not just this one: after walls of 900, 1000 and 950 ms the third
    // repetition reports 950.
    state.counters["wall_ms"] = Median(figures.wallMs);
    state.counters["peak_mb"] = Median(figures.peakMb);
}

std::string DefaultTemplate()
{
    return TESSALY_DEFAULT_SCRIPT;
}

void BM_AuditProcess(benchmark::State &state)
{
    RunProcess(state, "audit", {TESSALY_CLI, "audit", "--folder", TheFleet().programFolder.toStdString(), "--template",
                       DefaultTemplate()});
}
// One iteration per repetition means one process per repetition. Real time is used because the
// work happens in the child, outside this process's own CPU time.
BENCHMARK(BM_AuditProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void BM_GrepYardstick(benchmark::State &state)
{
    std::vector<std::string> arguments{"grep", "-c", "-P",
                                       JoinedTemplateExpressions(QString::fromStdString(DefaultTemplate()))};
    arguments.insert(arguments.end(), TheFleet().files.begin(), TheFleet().files.end());
    RunProcess(state, "grep", arguments);
}
BENCHMARK(BM_GrepYardstick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void RunInProcess(benchmark::State &state, const std::string &key, LineSelection selection)
{
    // The template is read before the loop, so the in-process figures leave that out, while the
    // process run includes it.
    const AuditTemplate audited = ReadAuditTemplateFile(QString::fromStdString(DefaultTemplate()));
    AuditRequest request;
    request.programFolder = TheFleet().programFolder;
    request.selection = selection;
    Figures &figures = Measured[key];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const AuditResult result = RunAudit(request, audited);
        const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
        figures.wallMs.push_back(wall.count());
        // Each database holds one record, so a complete audit returns exactly 1,000 records and no
        // failures. Anything else would time a different amount of work.
        if (result.records.size() != Databases || result.failedCount() > 0)
            state.SkipWithError("the audit did not read every database");
    }
    state.counters["wall_ms"] = Median(figures.wallMs);
}

void BM_AuditInProcessPrefiltered(benchmark::State &state)
{
    RunInProcess(state, "prefiltered", LineSelection::Prefiltered);
}
BENCHMARK(BM_AuditInProcessPrefiltered)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void BM_AuditInProcessEveryLine(benchmark::State &state)
{
    RunInProcess(state, "every line", LineSelection::EveryLine);
}
// A single repetition, so the reported median is simply that one run.
BENCHMARK(BM_AuditInProcessEveryLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(1);

const Figures *FiguresOf(const std::string &key)
{
    // Uses find because operator[] would add an empty entry for a benchmark that never ran.
    const auto found = Measured.find(key);
    return found == Measured.end() ? nullptr : &found->second;
}

void PrintTable()
{
    const Figures *grep = FiguresOf("grep");
    // Stays 0 when grep was not measured, for instance when a benchmark filter left it out.
    const double yardstick = grep ? Median(grep->wallMs) : 0;
    std::printf("\nFleet audit: %d databases, %.1f MB of configuration text, default template, %u cores\n",
                Databases, static_cast<double>(TheFleet().bytes) / 1e6, std::thread::hardware_concurrency());
    std::printf("%-44s %12s %15s %8s %12s\n", "run", "wall (ms)", "yardstick (ms)", "ratio", "peak (MB)");
    const auto row = [&](const char *title, const std::string &key, bool process) {
        const Figures *figures = FiguresOf(key);
        // An entry can exist without figures, since RunProcess creates it before its first run
        // succeeds.
        if (!figures || figures->wallMs.empty()) {
            std::printf("%-44s not measured in this run\n", title);
            return;
        }
        const double wall = Median(figures->wallMs);
        // The in-process runs record no peak, so their rows show a dash.
        const std::string peak = process ? std::to_string(static_cast<int>(Median(figures->peakMb))) : "-";
        // A wall of 3000 ms against a yardstick of 1500 ms prints 2.00x; without a yardstick the
        // ratio prints as 0.
        std::printf("%-44s %12.0f %15.0f %7.2fx %12s\n", title, wall, yardstick, yardstick > 0 ? wall / yardstick : 0,
                    peak.c_str());
    };
    row("tessaly-cli audit (one-pass engine), process", "audit", true);
    row("grep -c -P joined expressions, process", "grep", true);
    row("RunAudit in process, prefiltered", "prefiltered", false);
    row("RunAudit in process, every rule every line", "every line", false);
    std::printf("Aim: the audit at most 3x the yardstick; memory bounded by a few records, not the fleet.\n");
}

} // namespace

// Building the fleet up front keeps its cost out of the first benchmark's time. The names in the
// ratio must match the registered benchmarks and the wall_ms counter that RunProcess sets. The
// table follows the runs because it reads what they left in Measured, and the exit code is the one
// the benchmark runner returned.
int main(int argc, char **argv)
{
    std::printf("Preparing %d databases...\n", Databases);
    TheFleet();
    const int status = RunBenchmarksWithRatios(
        argc, argv,
        {{"tessaly-cli audit vs grep -c -P (wall time)", {"BM_AuditProcess", "wall_ms"},
          {"BM_GrepYardstick", "wall_ms"}, 3.0}});
    PrintTable();
    return status;
}
