// Device output appended to a shown pane in 4 KB blocks, one event-loop turn
// after each as the terminal gives them: the last megabyte must not cost much
// more than the first, whatever the pane already holds.
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/PaneDocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <ctime>
#include <vector>

namespace {

constexpr int BlockSize = 4096;
constexpr int MegaByte = 1 << 20;
constexpr int MegaBytes = 20;

// "show running-config" as a device prints it: CR LF line ends and, every
// screen, a pager prompt that the device erases with backspaces.
QString DeviceOutput(int length)
{
    const QString erasedPrompt = QStringLiteral(" --More-- ") + QString(10, u'\b') + QString(10, u' ') + QString(10, u'\b');
    QString output;
    output.reserve(length + MegaByte);
    int lineNumber = 0;
    // Generated lines are about 30 characters long; ask for plenty.
    const QString configuration = GeneratedConfiguration(length / 20);
    for (const QStringView line : QStringView(configuration).split(u'\n')) {
        if (output.size() >= length)
            break;
        if (++lineNumber % 24 == 0)
            output += erasedPrompt;
        output += line;
        output += QStringLiteral("\r\n");
    }
    output.truncate(length);
    return output;
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_AppendDeviceOutput(benchmark::State &state)
{
    const QString output = DeviceOutput(MegaBytes * MegaByte);
    ConfigPane pane;
    DeviceTextAppender appender(pane);
    pane.resize(500, 575);
    pane.show();
    QCoreApplication::processEvents();
    std::vector<double> millisecondsPerMegaByte;
    for (auto _ : state) {
        for (int mb = 0; mb < MegaBytes; ++mb) {
            const double start = CpuSeconds();
            for (int offset = mb * MegaByte; offset < (mb + 1) * MegaByte; offset += BlockSize) {
                appender.append(output.mid(offset, BlockSize));
                QCoreApplication::processEvents();
            }
            millisecondsPerMegaByte.push_back((CpuSeconds() - start) * 1000);
        }
    }
    state.counters["first_mb_ms"] = millisecondsPerMegaByte.front();
    state.counters["last_mb_ms"] = millisecondsPerMegaByte.back();
    state.counters["lines"] = PaneDocument(pane).lineCount();
}
BENCHMARK(BM_AppendDeviceOutput)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunBenchmarksWithRatios(argc, argv, {{"last MB appended vs first MB", {"BM_AppendDeviceOutput", "last_mb_ms"},
                                                 {"BM_AppendDeviceOutput", "first_mb_ms"}, 1.5}});
}
