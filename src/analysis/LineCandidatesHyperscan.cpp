#include "analysis/LineCandidates.h"

#include "analysis/ExpressionCoverage.h"

#include <hs.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// How a rule is prefiltered: by a text every line it matches holds, found with
// Hyperscan's literal matcher (quick to build), by its expression in
// Hyperscan's prefilter mode, or not at all, for the reason given.
enum class Route { Literal, Expression, EveryLine };

struct RuleRoute {
    Route route;
    std::string text;
    QString reason;
};

// Shorter texts pick too many lines; the expression itself does better.
constexpr std::size_t ShortestLiteral = 3;

RuleRoute RouteRule(const Keyword &keyword)
{
    if (!keyword.Expression.isEmpty()) {
        ExpressionCoverage coverage = CheckExpressionCoverage(keyword.Expression);
        if (!coverage.covered)
            return {Route::EveryLine, {}, coverage.reason};
        if (coverage.literal.size() >= ShortestLiteral)
            return {Route::Literal, std::move(coverage.literal), {}};
        if (coverage.pattern.empty())
            return {Route::EveryLine, {}, QStringLiteral("a look-around and no literal outside it")};
        return {Route::Expression, std::move(coverage.pattern), {}};
    }
    if (keyword.Name.isEmpty())
        return {Route::EveryLine, {}, QStringLiteral("an empty name and no expression")};
    return {Route::Literal, keyword.Name.toUtf8().toStdString(), {}};
}

// Lines the prefilter reads: printable ASCII and tabs. On those the accepted
// syntax means the same to both engines and no line separator (CR, FF, ...)
// or non-ASCII class question arises; any other line meets every rule.
// Copies the line to `out` as bytes and says whether it is such a line.
bool CopyPlainLine(const QString &line, char *out)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(line.constData());
    bool plain = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t u = units[i];
        plain &= u == u'\t' || static_cast<char16_t>(u - 0x20) < 0x5F;
        out[i] = static_cast<char>(u);
    }
    return plain;
}

struct DatabaseDeleter {
    void operator()(hs_database_t *database) const { hs_free_database(database); }
};
struct ScratchDeleter {
    void operator()(hs_scratch_t *scratch) const { hs_free_scratch(scratch); }
};
using Database = std::unique_ptr<hs_database_t, DatabaseDeleter>;
using Scratch = std::unique_ptr<hs_scratch_t, ScratchDeleter>;

// Compiles the rules of one route into one database; a rule Hyperscan refuses
// goes to every line with Hyperscan's message and the rest are compiled again.
Database CompileRoutes(std::vector<RuleRoute> &routes, Route route)
{
    for (;;) {
        std::vector<const char *> texts;
        std::vector<std::size_t> lengths;
        std::vector<unsigned> flags;
        std::vector<unsigned> ids;
        for (std::size_t k = 0; k < routes.size(); ++k) {
            if (routes[k].route != route)
                continue;
            texts.push_back(routes[k].text.c_str());
            lengths.push_back(routes[k].text.size());
            // Prefilter mode: where Hyperscan approximates, it matches more, never
            // less; empty matches count, as they do for Boost.
            flags.push_back(route == Route::Literal ? 0
                                                    : HS_FLAG_MULTILINE | HS_FLAG_PREFILTER | HS_FLAG_ALLOWEMPTY);
            ids.push_back(static_cast<unsigned>(k));
        }
        if (texts.empty())
            return nullptr;
        const auto count = static_cast<unsigned>(texts.size());
        hs_database_t *database = nullptr;
        hs_compile_error_t *error = nullptr;
        const hs_error_t status =
            route == Route::Literal
                ? hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(), count, HS_MODE_BLOCK,
                                       nullptr, &database, &error)
                : hs_compile_multi(texts.data(), flags.data(), ids.data(), count, HS_MODE_BLOCK, nullptr, &database,
                                   &error);
        if (status == HS_SUCCESS)
            return Database(database);
        const QString message = QStringLiteral("Hyperscan: %1").arg(QString::fromUtf8(error->message));
        const int failed = error->expression;
        hs_free_compile_error(error);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (failed < 0 || static_cast<int>(i) == failed)
                routes[ids[i]] = {Route::EveryLine, {}, message};
        }
    }
}

struct ScanContext {
    const std::vector<std::size_t> &lineStarts;
    std::vector<RuleSet> &lines;
    std::size_t line = 0;  // of the last match: the next one mostly falls in it again
};

int OnMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void *context)
{
    auto &scan = *static_cast<ScanContext *>(context);
    // On the Boost side a match, empty or not, lies within its line, and so
    // its end lies between the line's start and its "\n" (both included).
    const auto &starts = scan.lineStarts;
    if (starts[scan.line] > to || (scan.line + 1 < starts.size() && starts[scan.line + 1] <= to))
        scan.line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), to) - starts.begin() - 1);
    scan.lines[scan.line].add(static_cast<int>(id));
    return 0;
}

} // namespace

// A rule set's routes and databases, built once, and the scratch space scans
// need: one per scan running at a time, kept for the next scan.
class CompiledPrefilter {
public:
    explicit CompiledPrefilter(const std::vector<Keyword> &rules)
    {
        for (const Keyword &keyword : rules)
            routes.push_back(RouteRule(keyword));
        databases[0] = CompileRoutes(routes, Route::Literal);
        databases[1] = CompileRoutes(routes, Route::Expression);
        hs_scratch_t *scratch = nullptr;
        for (const Database &database : databases) {
            if (database && hs_alloc_scratch(database.get(), &scratch) != HS_SUCCESS)
                scratchMade = false;
        }
        pattern_.reset(scratch);
    }

    // A scratch space for one scan, or null when none could be made.
    Scratch takeScratch() const
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            Scratch taken = std::move(spare_.back());
            spare_.pop_back();
            return taken;
        }
        hs_scratch_t *clone = nullptr;
        if (!scratchMade || !pattern_ || hs_clone_scratch(pattern_.get(), &clone) != HS_SUCCESS)
            return nullptr;
        return Scratch(clone);
    }

    void returnScratch(Scratch scratch) const
    {
        if (!scratch)
            return;
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(scratch));
    }

    std::vector<RuleRoute> routes;
    Database databases[2];
    bool scratchMade = true;

private:
    Scratch pattern_;  // cloned, never scanned with
    mutable std::mutex mutex_;
    mutable std::vector<Scratch> spare_;
};

std::shared_ptr<const CompiledPrefilter> CompilePrefilter(const std::vector<Keyword> &rules)
{
    return std::make_shared<const CompiledPrefilter>(rules);
}

LineCandidates LineCandidates::Prefiltered(const std::vector<QString> &lines, const KeywordRules &rules)
{
    const int ruleCount = rules.KeywordCount();
    const CompiledPrefilter *compiled = rules.Prefilter();
    if (!compiled)
        return EveryRule(static_cast<int>(lines.size()), ruleCount);
    const std::vector<RuleRoute> &routes = compiled->routes;

    LineCandidates candidates;
    candidates.lines_.resize(lines.size());
    RuleSet everyLine;
    for (int k = 0; k < ruleCount; ++k) {
        if (routes[static_cast<std::size_t>(k)].route == Route::EveryLine)
            everyLine.add(k);
        candidates.reasons_.push_back(routes[static_cast<std::size_t>(k)].reason);
    }
    RuleSet all;
    all.addFirst(ruleCount);

    // The plain lines joined by "\n", each other line left empty.
    std::size_t size = 0;
    for (const QString &line : lines)
        size += static_cast<std::size_t>(line.size()) + 1;
    std::string text(size, '\0');
    std::vector<std::size_t> lineStarts;
    lineStarts.reserve(lines.size());
    std::size_t end = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lineStarts.push_back(end);
        if (CopyPlainLine(lines[i], text.data() + end))
            end += static_cast<std::size_t>(lines[i].size());
        else
            candidates.lines_[i] = all;
        text[end++] = '\n';
    }
    text.resize(end);
    if (lines.empty())
        return candidates;
    // Each rule meets the first line, so an invalid expression is reported
    // when and where it always was: on that line, in table order.
    candidates.lines_[0] = all;

    Scratch scratch = compiled->takeScratch();
    bool scanned = compiled->scratchMade;
    for (const Database &database : compiled->databases) {
        ScanContext context{lineStarts, candidates.lines_};
        if (scanned && database)
            scanned = scratch
                      && hs_scan(database.get(), text.data(), static_cast<unsigned>(text.size()), 0, scratch.get(),
                                 OnMatch, &context)
                             == HS_SUCCESS;
    }
    compiled->returnScratch(std::move(scratch));
    if (!scanned) {
        for (int k = 0; k < ruleCount; ++k) {
            if (!everyLine.contains(k))
                candidates.reasons_[static_cast<std::size_t>(k)] = QStringLiteral("the Hyperscan scan failed");
        }
        everyLine = all;
    }
    for (RuleSet &line : candidates.lines_)
        line |= everyLine;
    return candidates;
}
