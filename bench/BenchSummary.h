#pragma once

#include <string>
#include <vector>

// A figure of one benchmark of the run: its CPU time per iteration (steadier
// than wall time on a shared machine; all the work is on one thread), or one of
// its counters when `counter` is named.
struct BenchFigure {
    std::string benchmark;
    std::string counter;
};

// measured / baseline, judged against the aim (at most `aim` times).
struct BenchRatio {
    std::string title;
    BenchFigure measured;
    BenchFigure baseline;
    double aim;
};

// Runs the benchmarks picked by the command line with the usual console output,
// then prints one line per ratio from figures of this same run.
int RunBenchmarksWithRatios(int argc, char **argv, const std::vector<BenchRatio> &ratios);
