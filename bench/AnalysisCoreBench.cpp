// The analysis engine over a recording document against the bare work it must
// do: one regex_search or substring search per line and rule, nothing else.
#include "BenchSummary.h"
#include "GeneratedConfig.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextDocument.h"

#include <benchmark/benchmark.h>
#include <boost/regex.hpp>

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int ConfigLines = 200000;

const QString &Configuration()
{
    // Built on the first call and kept, so both benchmarks read the same text and neither pays for
    // generating it inside its timed part.
    static const QString text = GeneratedConfiguration(ConfigLines);
    return text;
}

// An empty expression means the rule is searched for by its name as a plain substring.
struct BareRule {
    QString name;
    std::optional<boost::wregex> expression;
};

// The default template's rules, each expression compiled once.
std::vector<BareRule> DefaultRules()
{
    const KeywordRules read = ReadScriptTemplate(QStringLiteral(TESSALY_DEFAULT_SCRIPT));
    std::vector<BareRule> rules;
    for (const Keyword &keyword : read.KeywordTable()) {
        BareRule rule{keyword.Name, std::nullopt};
        if (!keyword.Expression.isEmpty())
            rule.expression.emplace(keyword.Expression.toStdWString(), boost::regex_constants::normal);
        rules.push_back(std::move(rule));
    }
    return rules;
}

void BM_BareLoop(benchmark::State &state)
{
    const std::vector<BareRule> rules = DefaultRules();
    const QStringList lines = Configuration().split(u'\n');
    // Boost needs wide strings, so they are converted before the timed loop; index i here is the
    // same line as lines[i].
    std::vector<std::wstring> wideLines;
    for (const QString &line : lines)
        wideLines.push_back(line.toStdWString());

    for (auto _ : state) {
        int matches = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (const BareRule &rule : rules) {
                const bool matched = rule.expression ? boost::regex_search(wideLines[i], *rule.expression)
                                                     : lines[i].contains(rule.name);
                // Each rule is tried even after another has matched, so a line hit by three rules
                // adds 3.
                matches += matched ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    // The library multiplies the value by the iterations and divides by CPU time: two iterations
    // taking 4 s together give 2 * 200000 / 4 = 100000 lines per second.
    state.counters["lines_per_s"] = benchmark::Counter(ConfigLines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rules"] = static_cast<double>(rules.size());
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

void BM_ApplyKeywords(benchmark::State &state)
{
    std::size_t highlights = 0;
    const KeywordRules rules = ReadScriptTemplate(QStringLiteral(TESSALY_DEFAULT_SCRIPT));
    for (auto _ : state) {
        state.PauseTiming();
        // ApplyKeywords records its highlights in the document, so each iteration starts from a
        // fresh one, made while the clock is paused.
        TextDocument document(Configuration());
        state.ResumeTiming();
        ApplyKeywords(rules, document);
        highlights = document.highlights().size();
    }
    state.counters["lines_per_s"] = benchmark::Counter(ConfigLines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["highlights"] = static_cast<double>(highlights);
}
BENCHMARK(BM_ApplyKeywords)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    // An empty counter name selects CPU time per iteration, and the names must equal those of the
    // benchmark functions. If the command line filters one of them out, the ratio is reported as
    // not measured; a missed aim leaves the exit code at 0.
    return RunBenchmarksWithRatios(argc, argv, {{"ApplyKeywords vs bare regex/substring loop", {"BM_ApplyKeywords", ""},
                                                 {"BM_BareLoop", ""}, 1.3}});
}
