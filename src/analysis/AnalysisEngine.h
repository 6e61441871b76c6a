#pragma once

#include "analysis/Document.h"
#include "analysis/Tree.h"

#include <QString>

// Applies the rules of KeywordTable to every line of `document`, line by line
// and within a line in table order, in one highlight batch. Throws
// AnalysisError on an invalid expression or a failed search; formatting
// applied until then stays.
void ApplyKeywords(Document &document);

// Rebuilds `tree` from the rules' results under a root named `modeCaption`;
// an empty document leaves the tree as it is.
void FillDocumentTree(const Document &document, Tree &tree, const QString &modeCaption);

// The whole run: apply, fill the tree, snapshot the statistics, release the
// rules, expand the root. When ApplyKeywords throws, nothing after it happens.
void RunAnalysis(Document &document, Tree &tree, const QString &modeCaption);
