/*
 * Prepares one side of a comparison: volatile lines are dropped, the others end in a bare line
 * feed, and the way back to the original line numbers is kept. A memo passed to both sides carries
 * its verdicts and its single deadline from the first to the second.
 */
#include "changes/ComparedText.h"

#include "changes/ConfigLines.h"

#include <algorithm>

bool VolatileLineMemo::matches(QByteArrayView line)
{
    if (!volatileLines_.couldMatch(line))
        return false;
    const auto known = known_.constFind(line);
    if (known != known_.cend())
        return *known;
    // Checked only before a line not yet decided: known verdicts are still given past the
    // deadline, and an expression already running is not interrupted.
    if (std::chrono::steady_clock::now() > deadline_)
        throw VolatileLinesError(QStringLiteral("%1: the expressions took longer than %2 s on these configurations; "
                                                "nothing was compared: make them simpler")
                                     .arg(volatileLines_.sourceName(), QString::number(timeLimit_.count() / 1000.0))
                                     .toStdString());
    const bool matched = volatileLines_.matches(line);
    known_.insert(line, matched);
    return matched;
}

ComparedText::ComparedText(const QByteArray &text, VolatileLineMemo &volatileLines)
{
    // Nothing to drop or rewrite: the text is compared as it is, without a copy.
    if (volatileLines.empty() && !text.contains('\r') && (text.isEmpty() || text.endsWith('\n'))) {
        compared_ = text;
        lineCount_ = static_cast<int>(text.count('\n'));
        return;
    }
    // At most one byte more than the text: the "\n" a last line without a line end gets.
    QByteArray compared(text.size() + 1, Qt::Uninitialized);
    char *out = compared.data();
    std::vector<int> originalNumbers;
    int number = 0;
    bool dropped = false;
    for (const QByteArrayView line : ConfigLines(text)) {
        ++number;
        if (volatileLines.matches(line)) {
            dropped = true;
            continue;
        }
        out = std::copy(line.begin(), line.end(), out);
        *out++ = '\n';
        originalNumbers.push_back(number);
    }
    compared.truncate(out - compared.constData());
    compared_ = std::move(compared);
    lineCount_ = static_cast<int>(originalNumbers.size());
    if (dropped)
        originalNumbers_ = std::move(originalNumbers);
}
