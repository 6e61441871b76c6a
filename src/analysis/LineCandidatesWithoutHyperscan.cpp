#include "analysis/LineCandidates.h"

// Built without Hyperscan: every rule meets every line, as the engine always did.
LineCandidates LineCandidates::Prefiltered(const std::vector<QString> &lines, int ruleCount)
{
    return EveryRule(static_cast<int>(lines.size()), ruleCount);
}
