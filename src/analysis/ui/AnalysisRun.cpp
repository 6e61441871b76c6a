#include "analysis/ui/AnalysisRun.h"

#include "analysis/AnalysisEngine.h"
#include "analysis/Keyword.h"
#include "uikit/Messages.h"

namespace {

QString DroppedKeywordsMessage(int dropped)
{
    const QString ignored = dropped == 1 ? QStringLiteral("1 more was ignored")
                                         : QStringLiteral("%1 more were ignored").arg(dropped);
    return QStringLiteral("Only the first %1 keywords were used; %2.").arg(KeywordCapacity).arg(ignored);
}

} // namespace

void RunAnalysisAndReport(Document &document, Tree &tree, const QString &modeCaption)
{
    // Told before the run: the drop is true of the rules whether or not the run then fails.
    if (DroppedKeywordCount > 0)
        ShowMessage(DroppedKeywordsMessage(DroppedKeywordCount));
    RunAnalysis(document, tree, modeCaption);
}
