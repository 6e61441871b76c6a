#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/Document.h"
#include "analysis/KeywordRules.h"
#include "analysis/Tree.h"

#include <QString>

#include <functional>

// Which (line, rule) pairs the rules' own tests are tried on: those a one-pass
// prefilter finds possible (the same results, fewer tests), or all of them.
enum class LineSelection { Prefiltered, EveryLine };

// Applies `rules` to every line of `document`, line by line and within a line
// in table order, in one highlight batch, and returns what they found. Throws
// AnalysisError on an invalid expression or a failed search; formatting
// applied until then stays. A line the prefilter rules out for a rule is not
// searched by it, so a search that would have failed there no longer stops
// the run; an invalid expression is still reported on the first line.
// `onMatch` hears of every match, with the rule's slot, the line's index, and
// the column and length of the name in the line (-1 and 0 when the expression
// alone matched), collected or not.
using MatchObserver = std::function<void(int rule, int line, qsizetype column, qsizetype length)>;
AnalysisResult ApplyKeywords(const KeywordRules &rules, Document &document,
                             LineSelection selection = LineSelection::Prefiltered, const MatchObserver &onMatch = {});

// Rebuilds `tree` from `result` under a root named `modeCaption`; an empty
// document leaves the tree as it is.
void FillDocumentTree(const Document &document, const AnalysisResult &result, Tree &tree, const QString &modeCaption);

// The whole run: apply, fill the tree, expand the root. When ApplyKeywords
// throws, nothing after it happens.
AnalysisResult RunAnalysis(const KeywordRules &rules, Document &document, Tree &tree, const QString &modeCaption);
