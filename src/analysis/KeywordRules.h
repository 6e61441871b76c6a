#pragma once

#include "analysis/Keyword.h"

#include <memory>
#include <vector>

class CompiledPrefilter;

// The rules an analysis applies, in table order, as a template or the
// self-defined editor produced them. A value: copies are independent, and
// analyses on several threads may share one rule set.
class KeywordRules {
public:
    KeywordRules();

    // Appends at slot KeywordCount(); a rule beyond the capacity is dropped and counted.
    bool AppendKeyword(Keyword keyword);

    const std::vector<Keyword> &KeywordTable() const { return keywords_; }
    int KeywordCount() const { return static_cast<int>(keywords_.size()); }
    // Rules the producer offered after the table was full.
    int DroppedKeywordCount() const { return dropped_; }

    // The same rules collecting no lines, for runs that show counts only.
    KeywordRules WithoutDuplicateLines() const;

    // The prefilter's compiled form, built the first time an analysis asks for
    // it and shared by the copies of this rule set; null without a prefilter.
    const CompiledPrefilter *Prefilter() const;

private:
    struct PrefilterSlot;

    std::vector<Keyword> keywords_;
    int dropped_ = 0;
    std::shared_ptr<PrefilterSlot> prefilter_;
};
