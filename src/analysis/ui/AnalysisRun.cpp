#include "analysis/ui/AnalysisRun.h"

#include "analysis/AnalysisEngine.h"
#include "uikit/Messages.h"

namespace {

QString DroppedKeywordsMessage(int dropped)
{
    const QString ignored = dropped == 1 ? QStringLiteral("1 more was ignored")
                                         : QStringLiteral("%1 more were ignored").arg(dropped);
    return QStringLiteral("Only the first %1 keywords were used; %2.").arg(KeywordCapacity).arg(ignored);
}

} // namespace

AnalysisResult RunAnalysisAndReport(const KeywordRules &rules, Document &document, Tree &tree,
                                    const QString &modeCaption)
{
    // Told before the run: the drop is true of the rules whether or not the run then fails.
    if (rules.DroppedKeywordCount() > 0)
        ShowMessage(DroppedKeywordsMessage(rules.DroppedKeywordCount()));
    return RunAnalysis(rules, document, tree, modeCaption);
}
