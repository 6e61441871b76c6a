// The window's analysis: the default template run into a real pane, with its
// highlighting and the repaint that follows, against the same run into a
// recording document (the core).
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"
#include "analysis/TextTree.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/PaneDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

namespace {

constexpr int ConfigLines = 200000;
const QString ModeCaption = QStringLiteral("Default Mode");

const QString &Configuration()
{
    static const QString text = GeneratedConfiguration(ConfigLines);
    return text;
}

void RunDefaultTemplate(Document &document, Tree &tree)
{
    RunAnalysis(ReadScriptTemplate(QStringLiteral(TESSALY_DEFAULT_SCRIPT)), document, tree, ModeCaption);
}

void BM_CoreRun(benchmark::State &state)
{
    TextTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        TextDocument document(Configuration());
        state.ResumeTiming();
        RunDefaultTemplate(document, tree);
    }
    state.counters["lines_per_s"] = benchmark::Counter(ConfigLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CoreRun)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// The pane as the main window shows it.
class ShownPane {
public:
    ShownPane()
    {
        pane.resize(500, 575);
        pane.show();
        QCoreApplication::processEvents();
    }
    ConfigPane pane;
    PaneDocument document{pane};
};

void BM_PaneRun(benchmark::State &state)
{
    ShownPane shown;
    TextTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        shown.pane.setConfigurationText(Configuration());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        RunDefaultTemplate(shown.document, tree);
        // The pane repaints on the next turn.
        QCoreApplication::processEvents();
    }
    state.counters["lines_per_s"] = benchmark::Counter(ConfigLines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaneRun)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// For reference: after a run, jumps to places spread over the text, each
// painted, so the lines shown get their highlighting then.
void BM_PaneScrollAfterRun(benchmark::State &state)
{
    constexpr int Jumps = 20;
    ShownPane shown;
    TextTree tree;
    shown.pane.setConfigurationText(Configuration());
    RunDefaultTemplate(shown.document, tree);
    QScrollBar &bar = *shown.pane.verticalScrollBar();
    for (auto _ : state) {
        for (int jump = 1; jump <= Jumps; ++jump) {
            bar.setValue(bar.maximum() / Jumps * jump - 1);
            shown.pane.viewport()->repaint();
        }
    }
    state.counters["jumps_per_s"] = benchmark::Counter(Jumps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaneScrollAfterRun)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// For reference: putting the text into the pane and its first paint.
void BM_PaneLoad(benchmark::State &state)
{
    ShownPane shown;
    for (auto _ : state) {
        shown.pane.setConfigurationText(Configuration());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PaneLoad)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"the window's analysis (into a shown pane) vs the core (into a recording document)",
                                     {"BM_PaneRun", ""}, {"BM_CoreRun", ""}, 1.5}});
}
