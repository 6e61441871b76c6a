/*
 * Lets the analysis read the pane's text line by line and gathers its highlights, which reach the
 * pane in one step when a batch ends. Reads go through a cached list of lines that the first read
 * builds and a change of the document's contents drops. A batch runs from beginHighlights through
 * the highlight calls to endHighlights, and its ranges are offsets in the whole text, not in a
 * line.
 */
#include "workspace/pane/PaneDocument.h"

#include "workspace/pane/ConfigPane.h"

#include <QTextBlock>
#include <QTextDocument>

PaneDocument::PaneDocument(ConfigPane &pane)
    : pane_(pane), edits_(QObject::connect(pane.document(), &QTextDocument::contentsChange, [this] { lines_.reset(); }))
{
}

PaneDocument::~PaneDocument()
{
    QObject::disconnect(edits_);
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
    const QStringList &lines = textLines();
    return index >= 0 && index < lines.size() ? lines[index] : QString();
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
    if (!batch_.empty()) {
        // The highlights cut their ranges at the ends of these lines, so the list must match the
        // document as it stands at this call.
        pane_.highlights().add(batch_, textLines());
        pane_.selectRange(batch_.back().start, batch_.back().length);
        batch_.clear();
    }
    lines_.reset();
}

const QStringList &PaneDocument::textLines() const
{
    if (!lines_) {
        const QString text = pane_.document()->toRawText();
        QStringList lines;
        lines.reserve(pane_.document()->blockCount());
        // The piece after the last separator is added even when empty, so the list has one entry
        // per block: "a" and a line break give "a" and "".
        for (qsizetype start = 0;;) {
            const qsizetype end = text.indexOf(QChar::ParagraphSeparator, start);
            lines.append(text.sliced(start, (end < 0 ? text.size() : end) - start));
            if (end < 0)
                break;
            start = end + 1;
        }
        lines_ = std::move(lines);
    }
    return *lines_;
}
