#include "analysis/LineCandidates.h"

// Built without Hyperscan: there is nothing to compile, and every rule meets
// every line, as the engine always did.
std::shared_ptr<const CompiledPrefilter> CompilePrefilter(const std::vector<Keyword> &)
{
    return nullptr;
}

LineCandidates LineCandidates::Prefiltered(const std::vector<QString> &lines, const KeywordRules &rules)
{
    return EveryRule(static_cast<int>(lines.size()), rules.KeywordCount());
}
