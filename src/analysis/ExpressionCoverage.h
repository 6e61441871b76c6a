#pragma once

#include <QString>

#include <string>

// Whether a rule's expression can be handed to the prefilter, read over lines
// of printable ASCII and tabs only. Accepted is a small syntax that Boost
// (perl mode) and Hyperscan read alike on such lines: literals, escaped
// metacharacters, ".", "^", "$", \b \B \d \D \s \S \w \W \t, \< and \> (as \b,
// which they imply), plain classes, groups, alternation, greedy or lazy
// quantifiers, and look-arounds (whose expression Hyperscan is not given).
// Anything else (back-references, inline options, possessive quantifiers,
// Boost-only escapes, non-ASCII) is refused with a reason.
struct ExpressionCoverage {
    bool covered = false;
    std::string pattern;  // when covered, the expression for Hyperscan; none with a look-around
    std::string literal;  // when covered, the longest text every match holds, maybe none
    QString reason;       // why not, when not covered
};

ExpressionCoverage CheckExpressionCoverage(const QString &expression);
