#pragma once

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <bitset>
#include <optional>
#include <stdexcept>
#include <vector>

// "DiffIgnore.txt" beside the executable.
QString DiffIgnoreFilePath(const QString &programFolder);
// The one of `programFolder`, or when that folder has none the one of
// `fallbackFolder`; empty `fallbackFolder`: nowhere else.
QString DiffIgnoreFilePath(const QString &programFolder, const QString &fallbackFolder);

// A line of the ignore file that is not a regular expression, an expression
// the regular expression library gives up on for a line (it backtracks without
// end), or a file that cannot be read; the message names the file and the line.
class VolatileLinesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lines that change on every backup without the configuration changing
// (timestamps, byte counts). A matching line is left out of both sides of a
// comparison.
class VolatileLines {
public:
    // One expression as the file gives it.
    struct Source {
        QRegularExpression expression;
        QString text;
        int lineNumber;
    };

    // No line is volatile (`--all-lines`).
    VolatileLines() = default;

    // One expression per line; blank lines and lines whose first non-blank
    // character is "#" are comments. Throws VolatileLinesError.
    static VolatileLines FromFile(const QString &path);
    static VolatileLines FromText(const QByteArray &text, const QString &sourceName);

    // Throws VolatileLinesError when an expression cannot decide on the line
    // within the library's step limit: counting such a line as not volatile
    // would silently change the comparison.
    bool matches(QByteArrayView line) const;
    bool empty() const { return patterns_.empty(); }
    // Where the expressions came from, for messages.
    const QString &sourceName() const { return sourceName_; }
    // A quick first test of `matches`: false for a line no expression can match
    // because of its first character.
    bool couldMatch(QByteArrayView line) const;

private:
    [[noreturn]] void throwUndecided(QStringView line) const;

    QString sourceName_;
    std::vector<Source> sources_;  // as written, to name the one at fault
    std::vector<QRegularExpression> patterns_;  // those that allow it joined into one alternation
    // When every expression needs a line to start with one of a few ASCII
    // characters: those, so that other lines are never tried.
    std::optional<std::bitset<128>> firstCharacters_;  // by ASCII code
};
