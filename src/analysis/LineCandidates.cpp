/*
 * Builds the result used without a prefilter: each line gets every rule, and each rule the same
 * reason.
 */
#include "analysis/LineCandidates.h"

LineCandidates LineCandidates::EveryRule(int lineCount, int ruleCount)
{
    LineCandidates candidates;
    RuleSet all;
    all.addFirst(ruleCount);
    candidates.lines_.assign(static_cast<std::size_t>(lineCount), all);
    candidates.reasons_.assign(static_cast<std::size_t>(ruleCount), QStringLiteral("no prefilter"));
    return candidates;
}
