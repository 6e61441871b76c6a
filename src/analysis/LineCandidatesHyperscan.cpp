#include "analysis/LineCandidates.h"

#include "analysis/ExpressionCoverage.h"

#include <hs.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The Hyperscan form of what a rule tests, or why the rule runs on every line.
struct RuleRoute {
    std::string pattern;
    QString reason;
};

RuleRoute RouteRule(const Keyword &keyword)
{
    if (!keyword.Expression.isEmpty()) {
        ExpressionCoverage coverage = CheckExpressionCoverage(keyword.Expression);
        return {std::move(coverage.pattern), coverage.reason};
    }
    if (keyword.Name.isEmpty())
        return {{}, QStringLiteral("an empty name and no expression")};
    // The name as a literal, byte by byte, so no character of it is read as syntax.
    std::string literal;
    for (const char byte : keyword.Name.toUtf8()) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(byte));
        literal += escaped;
    }
    return {std::move(literal), {}};
}

// Lines the prefilter reads: printable ASCII and tabs. On those the accepted
// syntax means the same to both engines and no line separator (CR, FF, ...)
// or non-ASCII class question arises; any other line meets every rule.
bool IsPlainLine(const QString &line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || (u >= 0x20 && u <= 0x7E);
    });
}

struct DatabaseDeleter {
    void operator()(hs_database_t *database) const { hs_free_database(database); }
};
struct ScratchDeleter {
    void operator()(hs_scratch_t *scratch) const { hs_free_scratch(scratch); }
};
using Database = std::unique_ptr<hs_database_t, DatabaseDeleter>;
using Scratch = std::unique_ptr<hs_scratch_t, ScratchDeleter>;

// Compiles the routed rules into one database; a rule Hyperscan refuses goes
// back to every line with Hyperscan's message and the rest are compiled again.
Database CompileRoutes(std::vector<RuleRoute> &routes)
{
    for (;;) {
        std::vector<const char *> patterns;
        std::vector<unsigned> flags;
        std::vector<unsigned> ids;
        for (std::size_t k = 0; k < routes.size(); ++k) {
            if (!routes[k].reason.isEmpty())
                continue;
            patterns.push_back(routes[k].pattern.c_str());
            // Prefilter mode: where Hyperscan approximates, it matches more, never
            // less; empty matches count, as they do for Boost.
            flags.push_back(HS_FLAG_MULTILINE | HS_FLAG_PREFILTER | HS_FLAG_ALLOWEMPTY);
            ids.push_back(static_cast<unsigned>(k));
        }
        if (patterns.empty())
            return nullptr;
        hs_database_t *database = nullptr;
        hs_compile_error_t *error = nullptr;
        if (hs_compile_multi(patterns.data(), flags.data(), ids.data(), static_cast<unsigned>(patterns.size()),
                             HS_MODE_BLOCK, nullptr, &database, &error)
            == HS_SUCCESS)
            return Database(database);
        const QString message = QStringLiteral("Hyperscan: %1").arg(QString::fromUtf8(error->message));
        const int failed = error->expression;
        hs_free_compile_error(error);
        if (failed < 0) {
            for (RuleRoute &route : routes) {
                if (route.reason.isEmpty())
                    route.reason = message;
            }
            return nullptr;
        }
        routes[ids[static_cast<std::size_t>(failed)]].reason = message;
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

LineCandidates LineCandidates::Prefiltered(const std::vector<QString> &lines, int ruleCount)
{
    std::vector<RuleRoute> routes;
    for (int k = 0; k < ruleCount; ++k)
        routes.push_back(RouteRule(*KeywordTable[k]));
    const Database database = CompileRoutes(routes);

    LineCandidates candidates;
    candidates.lines_.resize(lines.size());
    RuleSet everyLine;
    for (int k = 0; k < ruleCount; ++k) {
        if (!routes[static_cast<std::size_t>(k)].reason.isEmpty())
            everyLine.add(k);
        candidates.reasons_.push_back(routes[static_cast<std::size_t>(k)].reason);
    }
    RuleSet all;
    all.addFirst(ruleCount);

    // The plain lines joined by "\n", each other line left empty.
    std::size_t size = 0;
    for (const QString &line : lines)
        size += static_cast<std::size_t>(line.size()) + 1;
    std::string text;
    text.reserve(size);
    std::vector<std::size_t> lineStarts;
    lineStarts.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lineStarts.push_back(text.size());
        if (IsPlainLine(lines[i])) {
            std::transform(lines[i].begin(), lines[i].end(), std::back_inserter(text),
                           [](QChar c) { return static_cast<char>(c.unicode()); });
        } else {
            candidates.lines_[i] = all;
        }
        text += '\n';
    }
    // Each rule meets the first line, so an invalid expression is reported
    // when and where it always was: on that line, in table order.
    if (!lines.empty())
        candidates.lines_[0] = all;

    if (lines.empty())
        return candidates;
    hs_scratch_t *scratch = nullptr;
    bool scanned = false;
    if (database && hs_alloc_scratch(database.get(), &scratch) == HS_SUCCESS) {
        const Scratch owned(scratch);
        ScanContext context{lineStarts, candidates.lines_};
        scanned = hs_scan(database.get(), text.data(), static_cast<unsigned>(text.size()), 0, scratch, OnMatch,
                          &context)
                  == HS_SUCCESS;
    }
    if (database && !scanned) {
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
