/*
 * Splits the text into lines once, at construction; highlights are only recorded and never alter
 * them.
 */
#include "analysis/TextDocument.h"

#include "analysis/TextFile.h"

TextDocument::TextDocument(const QString &text) : lines_(SplitTextLines(text)), empty_(text.isEmpty())
{
}

void TextDocument::highlight(int start, int length, bool bold, int32_t color)
{
    highlights_.push_back({start, length, bold, color});
}
