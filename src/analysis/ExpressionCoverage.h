#pragma once

#include <QString>

#include <string>

// Whether a rule's expression can be handed to the prefilter, read over lines
// of printable ASCII and tabs only. Accepted is a small syntax that Boost
// (perl mode) and Hyperscan read alike on such lines: literals, escaped
// metacharacters, ".", "^", "$", \b \B \d \D \s \S \w \W \t, \< and \> (as \b,
// which they imply), plain classes, groups, alternation and greedy or lazy
// quantifiers. Anything else (look-arounds, back-references, inline options,
// possessive quantifiers, Boost-only escapes, non-ASCII) is refused with a reason.
struct ExpressionCoverage {
    bool covered = false;
    std::string pattern;  // the expression for Hyperscan when covered
    QString reason;       // why not, when not covered
};

ExpressionCoverage CheckExpressionCoverage(const QString &expression);
