#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

// The console output, keeping for the summary each benchmark's median over its
// repetitions, or its run when it has only one.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run;
            else if (run.run_type == Run::RT_Iteration)
                runs_[name] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> figure(const BenchFigure &figure) const
    {
        const auto median = medians_.find(figure.benchmark);
        const auto run = median != medians_.end() ? median : runs_.find(figure.benchmark);
        if (run == runs_.end())
            return std::nullopt;
        if (figure.counter.empty())
            return run->second.cpu_accumulated_time / static_cast<double>(run->second.iterations);
        const auto counter = run->second.counters.find(figure.counter);
        if (counter == run->second.counters.end())
            return std::nullopt;
        return counter->second.value;
    }

private:
    std::map<std::string, Run> medians_;
    std::map<std::string, Run> runs_;
};

} // namespace

int RunBenchmarksWithRatios(int argc, char **argv, const std::vector<BenchRatio> &ratios)
{
    // Repetitions of the measured and the baseline benchmark take turns, so a
    // change of load on the machine does not favour one side; a later flag on
    // the command line still decides.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nSummary (CPU time, same run):\n");
    for (const BenchRatio &ratio : ratios) {
        const auto measured = reporter.figure(ratio.measured);
        const auto baseline = reporter.figure(ratio.baseline);
        if (!measured || !baseline || *baseline <= 0) {
            std::printf("  %s: not measured in this run\n", ratio.title.c_str());
            continue;
        }
        const double value = *measured / *baseline;
        std::printf("  %s: %.2fx (aim: at most %.1fx) %s\n", ratio.title.c_str(), value, ratio.aim,
                    value <= ratio.aim ? "met" : "MISSED");
    }
    return 0;
}
