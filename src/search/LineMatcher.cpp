#include "search/LineMatcher.h"

#include "search/TextLines.h"

#include <cstring>

namespace {

// The whole text is searched at once: the keyword holds no line end, so a hit
// never spans two lines, and the lines between hits are only counted.
qsizetype FindKeyword(QByteArrayView haystack, qsizetype from, QByteArrayView needle)
{
    const void *hit = memmem(haystack.data() + from, static_cast<size_t>(haystack.size() - from), needle.data(),
                             static_cast<size_t>(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

} // namespace

LineMatcher::LineMatcher(const QByteArray &keyword, bool caseSensitive)
    : caseSensitive_(caseSensitive),
      needle_(caseSensitive ? keyword : lowerCase_.lower(keyword)),
      matchesNothing_(needle_.isEmpty() || needle_.contains('\n') || needle_.contains('\r'))
{
}

void LineMatcher::forEachMatchingLine(QByteArrayView text, const LineHandler &onLine)
{
    if (matchesNothing_)
        return;
    QByteArrayView haystack = text;
    if (!caseSensitive_) {
        lowerCase_.lowerLines(text, lowered_);
        haystack = lowered_;
    }
    // Lower-casing may change a line's length, never its number.
    LineCursor<QByteArrayView> hitLines(haystack);
    LineCursor<QByteArrayView> textLines(text);
    qsizetype from = 0;
    while (from < haystack.size()) {
        const qsizetype hit = FindKeyword(haystack, from, needle_);
        if (hit < 0)
            return;
        hitLines.advanceTo(hit);
        QByteArrayView line = hitLines.line();
        if (!caseSensitive_) {
            textLines.advanceToLine(hitLines.lineNumber());
            line = textLines.line();
        }
        if (!onLine(hitLines.lineNumber(), line))
            return;
        from = hitLines.lineEnd();
    }
}
