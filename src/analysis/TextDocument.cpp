#include "analysis/TextDocument.h"

#include "analysis/TextFile.h"

// Like the pane: every line break separates two lines, so a text ending in a
// line break has an empty last line.
TextDocument::TextDocument(const QString &text)
    : lines_(text.isEmpty() ? QStringList() : NormalizeLineEnds(text).split(QLatin1Char('\n'))),
      empty_(text.isEmpty())
{
}

void TextDocument::highlight(int start, int length, bool bold, int32_t color)
{
    highlights_.push_back({start, length, bold, color});
}
