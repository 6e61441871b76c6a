#pragma once

#include "analysis/Document.h"
#include "analysis/Tree.h"

#include <QString>

// RunAnalysis, first telling the user once when the rule producer had to drop
// rules beyond the table's capacity. Errors of the run propagate.
void RunAnalysisAndReport(Document &document, Tree &tree, const QString &modeCaption);
