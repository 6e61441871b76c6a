// From a click on "Compare" in the picker to the comparison window painted with
// its lines, for two records of 200,000 lines (about 5 MB) differing in 1% of
// their lines spread through the text, against the comparison core alone on
// the same texts. Also reports the longest stretch the GUI thread was busy
// meanwhile: the window must stay live while the comparison runs.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "changes/CompareConfigurations.h"
#include "changes/VolatileLines.h"
#include "changes/ui/CompareRecordsForm.h"
#include "changes/ui/CompareResultForm.h"
#include "confdb/DefaultDatabase.h"
#include "confdb/RecordOperations.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ConfigLines = 200000;
constexpr int ChangeEvery = 100;  // 1% of the lines

const QByteArray &OldText()
{
    static const QByteArray text = GeneratedConfiguration(ConfigLines).toUtf8() + '\n';
    return text;
}

const QByteArray &NewText()
{
    static const QByteArray text = [] {
        QList<QByteArray> lines = OldText().split('\n');
        for (qsizetype line = ChangeEvery / 2; line < lines.size() - 1; line += ChangeEvery)
            lines[line] += " changed";
        return lines.join('\n');
    }();
    return text;
}

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A program folder whose default database holds the old record, then the new one.
QString ProgramFolder()
{
    static QTemporaryDir dir;
    static const bool filled = [] {
        EnsureDefaultDatabase(dir.path());
        if (!QFile::copy(QStringLiteral(TESSALY_DIFF_IGNORE), DiffIgnoreFilePath(dir.path())))
            Fail("DiffIgnore.txt could not be copied");
        if (SaveConfigRecord(dir.path(), "Backup_old", OldText(), {}).outcome != SaveOutcome::Saved ||
            SaveConfigRecord(dir.path(), "Backup_new", NewText(), {}).outcome != SaveOutcome::Saved)
            Fail("the records could not be saved");
        return true;
    }();
    (void)filled;
    return dir.path();
}

void BM_CoreCompare(benchmark::State &state)
{
    const VolatileLines volatileLines = VolatileLines::FromFile(QStringLiteral(TESSALY_DIFF_IGNORE));
    double totalMs = 0;
    int added = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const ConfigDiff diff = CompareConfigurations(OldText(), NewText(), volatileLines);
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        added = diff.added;
    }
    state.counters["wall_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["added"] = added;
    state.counters["MB"] = static_cast<double>(OldText().size()) / 1e6;
}

// The picker chose the new record and the one stored before it, as it does when
// shown. A 1 ms timer measures the GUI thread's longest busy stretch: the gap
// between two of its ticks.
void BM_CompareToWindowShown(benchmark::State &state)
{
    TCompareRecordsForm picker(ProgramFolder());
    double totalMs = 0;
    double clickMs = 0;
    double paintMs = 0;
    qint64 longestBusyMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestBusyMs = std::max(longestBusyMs, sinceTick.restart()); });
    for (auto _ : state) {
        state.PauseTiming();
        picker.RefillDatabases();
        picker.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        TCompareResultForm *window = picker.CompareClick();
        if (!window) {
            state.SkipWithError("Compare opened no window");
            break;
        }
        clickMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QEventLoop untilShown;
        QObject::connect(window, &TCompareResultForm::compared, &untilShown, &QEventLoop::quit);
        if (!window->hasResult())
            untilShown.exec();
        const qint64 beforePaint = clock.nsecsElapsed();
        window->repaint();
        paintMs += static_cast<double>(clock.nsecsElapsed() - beforePaint) / 1e6;
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longestBusyMs = std::max(longestBusyMs, sinceTick.elapsed());
        ticker.stop();

        state.PauseTiming();
        // Every line is still being compared: that work must not overlap the next iteration.
        QEventLoop untilAllLines;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &untilAllLines, [&] {
            if (window->hasAllLines())
                untilAllLines.quit();
        });
        poll.start(5);
        untilAllLines.exec();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = totalMs / iterations;
    // The GUI thread's own parts: reading both records and opening the window; the first paint.
    state.counters["click_ms"] = clickMs / iterations;
    state.counters["paint_ms"] = paintMs / iterations;
    state.counters["gui_busy_max_ms"] = static_cast<double>(longestBusyMs);
}

BENCHMARK(BM_CoreCompare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_CompareToWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"Compare to window shown / core comparison (wall time)", {"BM_CompareToWindowShown", "wall_ms"},
          {"BM_CoreCompare", "wall_ms"}, 1.5}});
}
