/*
 * Splits a text into views at its line ends, copying nothing.
 */
#include "changes/ConfigLines.h"

std::vector<QByteArrayView> ConfigLines(const QByteArray &text)
{
    std::vector<QByteArrayView> lines;
    const qsizetype size = text.size();
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r')
            ++end;
        lines.emplace_back(text.constData() + start, end - start);
        // In "a\r\nb" the end is 1 and the next start 3; a lone CR or LF advances by one.
        start = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}
