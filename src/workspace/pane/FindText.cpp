#include "workspace/pane/FindText.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

int FindText(const QTextDocument &document, const QString &text, int from, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor hit = document.find(text, std::max(from, 0), flags);
    return hit.isNull() ? -1 : hit.selectionStart();
}
