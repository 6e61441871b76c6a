// CompareConfigurations plus the unified rendering on two 200,000-line
// configurations that differ in 1% of their lines, spread through the file,
// against GNU diff -u run as a process on the same two texts written to files.
// diff's figure is the CPU time of the child process (user + system), ours the
// CPU time of the thread; wall times are in the console output as well.
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "changes/CompareConfigurations.h"
#include "changes/UnifiedDiff.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ConfigLines = 200000;
constexpr int ChangeEvery = 100;

struct Texts {
    QByteArray before;
    QByteArray after;
    QString beforePath;
    QString afterPath;
};

// One line in every hundred, at a varying place within its hundred, is changed,
// removed or followed by a new line, in turn.
QByteArray Changed(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    QByteArray out;
    out.reserve(text.size() + text.size() / 50);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype block = i / ChangeEvery;
        const bool chosen = i % ChangeEvery == (block * 37) % ChangeEvery;
        const QByteArray &line = lines[i];
        switch (chosen ? block % 3 : -1) {
        case 0:
            out += line + " changed\n";
            break;
        case 1:
            break;
        case 2:
            out += line + "\n new line " + QByteArray::number(block) + "\n";
            break;
        default:
            out += line + "\n";
        }
    }
    return out;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

const Texts &TheTexts()
{
    static QTemporaryDir dir;
    static const Texts texts = [] {
        Texts made;
        made.before = GeneratedConfiguration(ConfigLines).toUtf8() + "\n";
        made.after = Changed(made.before);
        made.beforePath = dir.filePath(QStringLiteral("before.cfg"));
        made.afterPath = dir.filePath(QStringLiteral("after.cfg"));
        Write(made.beforePath, made.before);
        Write(made.afterPath, made.after);
        return made;
    }();
    return texts;
}

double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lines diff -u marks as added and removed, for a check that both sides did the same work.
void CountMarkedLines(const QByteArray &unified, int &added, int &removed)
{
    added = removed = 0;
    for (const QByteArray &line : unified.split('\n')) {
        if (line.startsWith("+++ ") || line.startsWith("--- "))
            continue;
        added += line.startsWith('+');
        removed += line.startsWith('-');
    }
}

void BM_GnuDiffU(benchmark::State &state)
{
    const Texts &texts = TheTexts();
    const QStringList arguments{QStringLiteral("-u"), texts.beforePath, texts.afterPath};
    QByteArray output;
    const double cpuBefore = ChildCpuSeconds();
    for (auto _ : state) {
        QProcess diff;
        diff.start(QStringLiteral("diff"), arguments);
        if (!diff.waitForFinished(-1) || diff.exitStatus() != QProcess::NormalExit || diff.exitCode() != 1) {
            state.SkipWithError("diff -u did not run");
            return;
        }
        output = diff.readAllStandardOutput();
    }
    state.counters["cpu_seconds"] = (ChildCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    int added = 0;
    int removed = 0;
    CountMarkedLines(output, added, removed);
    state.counters["added"] = added;
    state.counters["removed"] = removed;
}

void Compare(benchmark::State &state, const VolatileLines &volatileLines, int contextLines)
{
    const Texts &texts = TheTexts();
    ConfigDiff diff;
    for (auto _ : state) {
        diff = CompareConfigurations(texts.before, texts.after, volatileLines, contextLines);
        if (contextLines != AllContextLines)
            benchmark::DoNotOptimize(RenderUnifiedDiff(diff, "before.cfg", "after.cfg"));
    }
    state.counters["added"] = diff.added;
    state.counters["removed"] = diff.removed;
}

void BM_CompareAllLines(benchmark::State &state)
{
    Compare(state, VolatileLines(), 3);
}

void BM_CompareShippedFilter(benchmark::State &state)
{
    Compare(state, VolatileLines::FromFile(QStringLiteral(TESSALY_DIFF_IGNORE)), 3);
}

// What a window showing the unchanged lines asks for: one hunk of every line.
void BM_CompareAllContextLines(benchmark::State &state)
{
    Compare(state, VolatileLines::FromFile(QStringLiteral(TESSALY_DIFF_IGNORE)), AllContextLines);
}

BENCHMARK(BM_GnuDiffU)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_CompareAllLines)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CompareShippedFilter)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CompareAllContextLines)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"compare, all lines / diff -u", {"BM_CompareAllLines", ""}, {"BM_GnuDiffU", "cpu_seconds"}, 1.5},
         {"compare, shipped filter / diff -u", {"BM_CompareShippedFilter", ""}, {"BM_GnuDiffU", "cpu_seconds"}, 1.5}});
}
