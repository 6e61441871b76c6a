#pragma once

#include "VolatileLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <chrono>
#include <vector>

// Configurations repeat most of their lines ("!", " no shutdown") and the two
// sides of a comparison share most of theirs, so each distinct line is tried
// against the expressions once per comparison. Expressions that are slow on
// every line would hold a backup run or the comparison window for hours: the
// comparison stops once the expressions have taken `timeLimit`.
class VolatileLineMemo {
public:
    VolatileLineMemo(const VolatileLines &volatileLines, std::chrono::milliseconds timeLimit)
        : volatileLines_(volatileLines), deadline_(std::chrono::steady_clock::now() + timeLimit), timeLimit_(timeLimit)
    {
    }

    bool empty() const { return volatileLines_.empty(); }
    // The line must stay valid as long as the memo. Throws VolatileLinesError
    // past the time limit, or when an expression cannot decide on the line.
    bool matches(QByteArrayView line);

private:
    const VolatileLines &volatileLines_;
    const std::chrono::steady_clock::time_point deadline_;
    const std::chrono::milliseconds timeLimit_;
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
