#include "analysis/KeywordRules.h"

#include "analysis/LineCandidates.h"

#include <mutex>

// Built at most once, whichever copy or thread asks first: compiling costs as
// much as scanning a configuration, and an audit scans thousands with one rule set.
struct KeywordRules::PrefilterSlot {
    std::once_flag once;
    std::shared_ptr<const CompiledPrefilter> compiled;
};

KeywordRules::KeywordRules() : prefilter_(std::make_shared<PrefilterSlot>()) {}

bool KeywordRules::AppendKeyword(Keyword keyword)
{
    if (KeywordCount() >= KeywordCapacity) {
        ++dropped_;
        return false;
    }
    keywords_.push_back(std::move(keyword));
    // Other rules need another prefilter; copies made before keep theirs.
    prefilter_ = std::make_shared<PrefilterSlot>();
    return true;
}

KeywordRules KeywordRules::WithoutDuplicateLines() const
{
    KeywordRules counting = *this;
    // The names and expressions, and so the prefilter, stay the same.
    for (Keyword &keyword : counting.keywords_)
        keyword.Duplicate = false;
    return counting;
}

const CompiledPrefilter *KeywordRules::Prefilter() const
{
    if (!prefilter_)
        return nullptr;
    std::call_once(prefilter_->once, [this] { prefilter_->compiled = CompilePrefilter(keywords_); });
    return prefilter_->compiled.get();
}
