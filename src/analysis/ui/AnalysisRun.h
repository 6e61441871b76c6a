#pragma once

#include "analysis/AnalysisResult.h"
#include "analysis/Document.h"
#include "analysis/KeywordRules.h"
#include "analysis/Tree.h"

#include <QString>

// RunAnalysis, first telling the user once when the rule producer had to drop
// rules beyond the table's capacity. Errors of the run propagate.
AnalysisResult RunAnalysisAndReport(const KeywordRules &rules, Document &document, Tree &tree,
                                    const QString &modeCaption);
