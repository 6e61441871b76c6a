#pragma once

#include "analysis/Keyword.h"
#include "analysis/KeywordRules.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

// A set of rule indexes of a rule set's KeywordTable.
class RuleSet {
public:
    void add(int rule) { words_[rule / 64] |= uint64_t{1} << (rule % 64); }
    void addFirst(int count)
    {
        for (int rule = 0; rule < count; ++rule)
            add(rule);
    }
    bool contains(int rule) const { return (words_[rule / 64] >> (rule % 64)) & 1; }
    RuleSet &operator|=(const RuleSet &other)
    {
        for (std::size_t w = 0; w < words_.size(); ++w)
            words_[w] |= other.words_[w];
        return *this;
    }
    int size() const
    {
        int n = 0;
        for (const uint64_t word : words_)
            n += std::popcount(word);
        return n;
    }

    // Calls `visit(rule)` in ascending order, the table's order.
    template <typename Visit>
    void forEach(Visit &&visit) const
    {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            for (uint64_t word = words_[w]; word != 0; word &= word - 1)
                visit(static_cast<int>(w * 64) + std::countr_zero(word));
        }
    }

private:
    std::array<uint64_t, (KeywordCapacity + 63) / 64> words_{};
};

// The prefilter of a rule set, compiled once for all the documents it meets;
// null when the program is built without one.
std::shared_ptr<const CompiledPrefilter> CompilePrefilter(const std::vector<Keyword> &rules);

// For each line, the rules that can match it: a superset, never missing a pair
// the rule's own test would accept.
class LineCandidates {
public:
    // Every rule on every line: the engine as it ran before any prefilter.
    static LineCandidates EveryRule(int lineCount, int ruleCount);
    // One pass over `lines` for all of `rules` with their compiled prefilter;
    // where that cannot be done safely the rule, or the line, gets every pair.
    static LineCandidates Prefiltered(const std::vector<QString> &lines, const KeywordRules &rules);

    const RuleSet &rulesOf(int line) const { return lines_[line]; }
    // Per rule: why it runs on every line, or empty when it is prefiltered.
    const std::vector<QString> &everyLineReasons() const { return reasons_; }

private:
    std::vector<RuleSet> lines_;
    std::vector<QString> reasons_;
};
