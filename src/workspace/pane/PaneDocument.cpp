#include "workspace/pane/PaneDocument.h"

#include "workspace/pane/ConfigPane.h"

#include <QTextBlock>
#include <QTextDocument>

PaneDocument::PaneDocument(ConfigPane &pane) : pane_(pane)
{
}

int PaneDocument::lineCount() const
{
    const QTextDocument &text = *pane_.document();
    if (text.isEmpty())
        return 0;
    // The empty block after a final line break is no line of the text.
    const bool endsInLineBreak = text.blockCount() > 1 && text.lastBlock().length() == 1;
    return text.blockCount() - (endsInLineBreak ? 1 : 0);
}

QString PaneDocument::line(int index) const
{
    return pane_.document()->findBlockByNumber(index).text();
}

bool PaneDocument::isEmpty() const
{
    return pane_.document()->isEmpty();
}

void PaneDocument::beginHighlights()
{
    batch_.clear();
}

void PaneDocument::highlight(int start, int length, bool bold, int32_t color)
{
    batch_.push_back({start, length, bold, color});
}

void PaneDocument::endHighlights()
{
    if (batch_.empty())
        return;
    pane_.highlights().add(batch_);
    pane_.selectRange(batch_.back().start, batch_.back().length);
    batch_.clear();
}
