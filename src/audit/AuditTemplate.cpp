/*
 * Reads a template's rules and their expectations from its text. ReadAuditTemplate skips to the
 * start line and walks on to the stop line or the end of the text: a keyword line opens a rule and
 * takes the option lines after it, and an expectation line then belongs to the rule opened last. A
 * malformed or misplaced expectation throws an error naming its line, so the caller gets no partly
 * read template.
 */
#include "audit/AuditTemplate.h"

#include "analysis/AnalysisError.h"
#include "analysis/Keyword.h"
#include "analysis/ScriptTemplate.h"
#include "analysis/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString ExpectMark = QStringLiteral("EXPECT");

// The character after the mark decides: "EXPECT=3" is an expectation line, "EXPECTED 3" is not and
// is passed over. The mark alone counts too, so that ParseExpectation reports it as incomplete.
bool IsExpectationLine(const QString &line)
{
    if (!line.startsWith(ExpectMark))
        return false;
    if (line.size() == ExpectMark.size())
        return true;
    const QChar next = line[ExpectMark.size()];
    return next == QLatin1Char(' ') || next == QLatin1Char('\t') || next == QLatin1Char('=')
           || next == QLatin1Char('<') || next == QLatin1Char('>');
}

AnalysisError LineError(qsizetype index, const QString &problem)
{
    return AnalysisError(QStringLiteral("Line %1 of the template: %2").arg(index + 1).arg(problem));
}

Expectation ParseExpectation(const QString &line, qsizetype index)
{
    const QString rest = line.mid(ExpectMark.size()).trimmed();
    if (rest == QLatin1String("PRESENT"))
        return {Expectation::Kind::Present, 0};
    if (rest == QLatin1String("ABSENT"))
        return {Expectation::Kind::Absent, 0};
    // At most nine digits, so the number fits a 32-bit int and toInt cannot overflow.
    static const QRegularExpression comparison(QStringLiteral("^(>=|<=|=)\\s*([0-9]{1,9})$"));
    const QRegularExpressionMatch match = comparison.match(rest);
    if (!match.hasMatch())
        throw LineError(index, QStringLiteral("\"%1\" is no expectation: write EXPECT PRESENT, EXPECT ABSENT, "
                                              "EXPECT = N, EXPECT >= N or EXPECT <= N")
                                   .arg(line));
    const QString op = match.captured(1);
    const auto kind = op == QLatin1String("=")    ? Expectation::Kind::Equal
                      : op == QLatin1String(">=") ? Expectation::Kind::AtLeast
                                                  : Expectation::Kind::AtMost;
    return {kind, match.captured(2).toInt()};
}

} // namespace

int AuditTemplate::expectationCount() const
{
    int count = 0;
    for (const AuditRule &rule : rules)
        count += rule.expectation ? 1 : 0;
    return count;
}

AuditTemplate ReadAuditTemplate(const QString &name, const QString &text)
{
    AuditTemplate result{name, text, {}};
    const QStringList lines = SplitTextLines(text);
    qsizetype i = 0;
    for (; i < lines.size() && !IsTemplateStartLine(lines[i]); ++i) {}
    // Without a start line this goes past the end, the loop below does not run and the template
    // has no rules.
    ++i;
    int rulesSeen = 0;
    bool expected = false;  // the current rule has its expectation
    // Where the current rule's options stopped with room for more: an option
    // line after an expectation there was meant as one.
    qsizetype openOptionsEnd = -1;
    for (; i < lines.size() && !IsTemplateStopLine(lines[i]); ++i) {
        const QString &line = lines[i];
        if (IsKeywordLine(line)) {
            ++rulesSeen;
            expected = false;
            // Rules beyond the capacity are not kept, yet their options and expectations are still
            // read and checked.
            if (rulesSeen <= KeywordCapacity)
                result.rules.push_back({KeywordName(line), std::nullopt});
            int options = 0;
            while (options < MaxOptionLines && i + 1 < lines.size() && IsOptionLine(lines[i + 1])) {
                ++options;
                ++i;
            }
            // The loop above leaves i on the last option line. With a keyword at index 10 and
            // options at 11 and 12, an expectation at 13 stands where another option could. After
            // a full set of options, -1 matches no line.
            openOptionsEnd = options < MaxOptionLines ? i + 1 : -1;
            continue;
        }
        if (!IsExpectationLine(line))
            continue;
        const Expectation expectation = ParseExpectation(line, i);
        if (rulesSeen == 0)
            throw LineError(i, QStringLiteral("\"%1\" comes before any rule (\"[IF KEYWORD = ...]\")").arg(line));
        if (expected)
            throw LineError(i, QStringLiteral("\"%1\" is a second expectation for rule \"%2\"")
                                   .arg(line, result.rules.empty() ? QString() : result.rules.back().name));
        // Refused only directly between the options and a further option line; elsewhere the
        // expectation cuts no options off.
        if (i == openOptionsEnd && i + 1 < lines.size() && IsOptionLine(lines[i + 1]))
            throw LineError(i, QStringLiteral("\"%1\" ends the options of its rule, so \"%2\" after it is no "
                                              "option any more; put the expectation after the options")
                                   .arg(line, lines[i + 1]));
        expected = true;
        // Up to the capacity each rule seen was also added, so the last one in the list is the
        // current rule.
        if (rulesSeen <= KeywordCapacity)
            result.rules.back().expectation = expectation;
    }
    return result;
}

AuditTemplate ReadAuditTemplateFile(const QString &path)
{
    return ReadAuditTemplate(QFileInfo(path).fileName(), ReadTextFile(path));
}
