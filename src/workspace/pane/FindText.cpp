/*
 * Searches the document once from a position, up or down, and returns where the match starts, or
 * -1, without wrapping round.
 */
#include "workspace/pane/FindText.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

int FindText(const QTextDocument &document, const QString &text, int from, bool matchCase, bool wholeWord,
             FindDirection direction)
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (direction == FindDirection::Up)
        flags |= QTextDocument::FindBackward;
    // For "abc" characterCount is 4, so from is held within 0 to 3.
    const int last = document.characterCount() - 1;
    const QTextCursor hit = document.find(text, std::clamp(from, 0, std::max(last, 0)), flags);
    return hit.isNull() ? -1 : hit.selectionStart();
}
