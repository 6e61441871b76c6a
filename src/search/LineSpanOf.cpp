/*
 * Walks the lines from the start of the text to turn a line number into an offset and length.
 */
#include "search/LineSpanOf.h"

#include "search/TextLines.h"

std::optional<LineSpan> LineSpanOf(QStringView text, int lineNumber)
{
    LineCursor<QStringView> lines(text);
    if (lineNumber < 1 || !lines.advanceToLine(lineNumber))
        return std::nullopt;
    return LineSpan{lines.lineStart(), lines.lineEnd() - lines.lineStart()};
}
