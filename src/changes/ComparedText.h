#pragma once

#include "VolatileLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <vector>

// Configurations repeat most of their lines ("!", " no shutdown") and the two
// sides of a comparison share most of theirs, so each distinct line is tried
// against the expressions once per comparison.
class VolatileLineMemo {
public:
    explicit VolatileLineMemo(const VolatileLines &volatileLines) : volatileLines_(volatileLines) {}

    bool empty() const { return volatileLines_.empty(); }
    // The line must stay valid as long as the memo.
    bool matches(QByteArrayView line);

private:
    const VolatileLines &volatileLines_;
    QHash<QByteArrayView, bool> known_;
};

// One side of a comparison as the diff sees it: the lines that take part, each
// ending in a bare "\n", and where each came from in the text as given.
class ComparedText {
public:
    ComparedText(const QByteArray &text, VolatileLineMemo &volatileLines);

    const QByteArray &text() const { return compared_; }
    int lineCount() const { return lineCount_; }

    // The number in the text as given of the line the diff numbers `comparedNumber` (from 1).
    int originalNumber(int comparedNumber) const
    {
        return originalNumbers_.empty() ? comparedNumber : originalNumbers_[comparedNumber - 1];
    }

    // A hunk header's start: the first line shown, or for a side with no lines
    // in the hunk the line after which they would go (0: before the first).
    int originalStart(int comparedStart) const { return comparedStart == 0 ? 0 : originalNumber(comparedStart); }

private:
    QByteArray compared_;
    int lineCount_ = 0;
    std::vector<int> originalNumbers_;  // empty when no line was dropped: the numbers are the same
};
