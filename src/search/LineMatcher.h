#pragma once

#include "search/LocaleLowerCase.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Finds the lines of a text that hold a keyword as a contiguous substring. With
// the case rule off, lines and keyword are compared in the system locale's
// lower case. A line that holds the keyword several times counts once.
class LineMatcher {
public:
    // Called with the line's number (from 1) and the line itself; false stops the walk.
    using LineHandler = std::function<bool(int lineNumber, QByteArrayView line)>;

    LineMatcher(const QByteArray &keyword, bool caseSensitive);

    // An empty keyword, or one with a line end in it, is found in no line.
    bool matchesNothing() const { return matchesNothing_; }

    void forEachMatchingLine(QByteArrayView text, const LineHandler &onLine);

private:
    bool caseSensitive_;
    LocaleLowerCase lowerCase_;
    QByteArray needle_;
    bool matchesNothing_;
    QByteArray lowered_;  // scratch, kept from one text to the next
};
