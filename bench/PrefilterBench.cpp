// One pass for all rules: the prefiltered engine against the engine that tries
// every rule on every line, and `tessaly-cli analyze` as a process against one
// `grep -c -P` with the template's expressions joined by "|", the floor of a
// multi-pattern scan. Before the runs it prints the share of (line, rule) pairs
// that still reach Boost and why the other rules run on every line.
#include "BenchSummary.h"
#include "GeneratedConfig.h"
#include "GrepYardstick.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/LineCandidates.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; it passes our environment on to the spawned
// processes.
extern char **environ;

namespace {

constexpr int ConfigLines = 200000;

const QString &Configuration()
{
    static const QString text = GeneratedConfiguration(ConfigLines);
    return text;
}

QTemporaryDir &ProcessFolder()
{
    // Made on first use and removed with its files when the program exits, so the paths in it stay
    // valid for all the benchmarks.
    static QTemporaryDir dir;
    return dir;
}

// The configuration as a file for the processes, written once.
const std::string &ConfigurationFile()
{
    static const std::string path = [] {
        const QString file = ProcessFolder().filePath(QStringLiteral("generated.txt"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // The file is flushed and closed when out leaves the lambda, before a process is given its
        // path.
        out.write(Configuration().toUtf8());
        return file.toStdString();
    }();
    return path;
}

void RunApplyKeywords(benchmark::State &state, LineSelection selection)
{
    const KeywordRules rules = ReadScriptTemplate(QStringLiteral(TESSALY_DEFAULT_SCRIPT));
    for (auto _ : state) {
        // Building the document is kept off the clock; the template is read once before the loop
        // and is not timed either.
        state.PauseTiming();
        TextDocument document(Configuration());
        state.ResumeTiming();
        ApplyKeywords(rules, document, selection);
        benchmark::DoNotOptimize(document.highlights().size());
    }
    state.counters["lines_per_s"] = benchmark::Counter(ConfigLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ApplyKeywordsPrefiltered(benchmark::State &state)
{
    RunApplyKeywords(state, LineSelection::Prefiltered);
}
BENCHMARK(BM_ApplyKeywordsPrefiltered)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

void BM_ApplyKeywordsEveryLine(benchmark::State &state)
{
    RunApplyKeywords(state, LineSelection::EveryLine);
}
// Fewer runs than for the prefiltered benchmark; the ratio compares time per iteration, so the
// counts need not match.
BENCHMARK(BM_ApplyKeywordsEveryLine)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Runs `arguments` with its output to a file (GNU grep stops at the first
// match when it writes to /dev/null); returns the child's CPU seconds.
double ProcessSeconds(const std::vector<std::string> &arguments, benchmark::State &state)
{
    std::vector<char *> argv;
    // The pointers borrow the strings in arguments, which outlive the spawn. The cast only meets
    // the signature, and the list has to end in a null pointer.
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    static const std::string output = ProcessFolder().filePath(QStringLiteral("output.txt")).toStdString();
    // The child opens the file as its standard output, and O_TRUNC drops what the previous run
    // wrote.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // The spawn is tested first because pid means nothing if it failed. Exit code 1 is accepted,
    // since grep returns it when no line matches; higher codes are failures, such as 2 for an
    // error in grep. wait4 gives the usage of this one child, not the sum over the children so
    // far.
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        state.SkipWithError("the process did not run");
        return 0;
    }
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // User and system time together: 0.2 s and 0.05 s give 0.25.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunProcess(benchmark::State &state, const std::vector<std::string> &arguments)
{
    double total = 0;
    for (auto _ : state)
        total += ProcessSeconds(arguments, state);
    // The library's own CPU timing covers this process, which mostly waits, so the children's time
    // is reported as a counter averaged over the iterations: 0.6 s over three gives 200 ms.
    state.counters["process_ms"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
}

void BM_CliAnalyze(benchmark::State &state)
{
    // ConfigurationFile() is evaluated before RunProcess starts its loop, so a first call writes
    // the file outside the measurement.
    RunProcess(state, {TESSALY_CLI, "analyze", "--template", TESSALY_DEFAULT_SCRIPT, ConfigurationFile()});
}
BENCHMARK(BM_CliAnalyze)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

void BM_GrepYardstick(benchmark::State &state)
{
    // The pattern is joined in this process and costs grep nothing. With -c grep prints just the
    // number of matching lines, so writing output hardly counts.
    RunProcess(state,
               {"grep", "-c", "-P", JoinedTemplateExpressions(QStringLiteral(TESSALY_DEFAULT_SCRIPT)), ConfigurationFile()});
}
BENCHMARK(BM_GrepYardstick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

void PrintLineSelection()
{
    const KeywordRules rules = ReadScriptTemplate(QStringLiteral(TESSALY_DEFAULT_SCRIPT));
    const int ruleCount = rules.KeywordCount();
    const TextDocument document(Configuration());
    std::vector<QString> lines;
    for (int i = 0; i < document.lineCount(); ++i)
        lines.push_back(document.line(i));
    const LineCandidates candidates = LineCandidates::Prefiltered(lines, rules);
    long long pairs = 0;
    for (int i = 0; i < document.lineCount(); ++i)
        pairs += candidates.rulesOf(i).size();
    // The share is taken of all lines times all rules: with 50 rules that is 10000000 pairs, and
    // 500000 reaching Boost would print as 5.00%.
    const double all = static_cast<double>(lines.size()) * ruleCount;
    std::printf("Default template over %d generated lines: %lld of %.0f (line, rule) pairs reach Boost (%.2f%%)\n",
                ConfigLines, pairs, all, 100.0 * static_cast<double>(pairs) / all);
    int everyLine = 0;
    for (int k = 0; k < ruleCount; ++k) {
        // The reasons follow the order of the keyword table, so k picks the same rule in both. An
        // empty reason means the rule does not run on every line.
        const QString &reason = candidates.everyLineReasons()[static_cast<std::size_t>(k)];
        if (reason.isEmpty())
            continue;
        ++everyLine;
        const Keyword &keyword = rules.KeywordTable()[static_cast<std::size_t>(k)];
        std::printf("  runs on every line: \"%s\" %s: %s\n", qPrintable(keyword.Name), qPrintable(keyword.Expression),
                    qPrintable(reason));
    }
    std::printf("%d of %d rules run on every line\n\n", everyLine, ruleCount);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs before the command line is parsed, so it prints whichever benchmarks are picked, and it
    // builds the shared configuration before they start.
    PrintLineSelection();
    // The first ratio uses this process's CPU time per iteration, the second the process_ms
    // counters, because there the work is done in the children. An aim of 1.0 means prefiltering
    // must be no slower than trying every rule.
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"ApplyKeywords prefiltered vs every rule on every line", {"BM_ApplyKeywordsPrefiltered", ""},
          {"BM_ApplyKeywordsEveryLine", ""}, 1.0},
         {"tessaly-cli analyze vs grep -c -P (process CPU)", {"BM_CliAnalyze", "process_ms"},
          {"BM_GrepYardstick", "process_ms"}, 4.0}});
}
