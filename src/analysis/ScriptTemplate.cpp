/*
 * Reads a rule template, a line-based text, into a KeywordRules. ReadScriptTemplateText looks for
 * the start mark, then goes line by line: a keyword line opens a rule, the option lines right
 * after it fill that rule, and the stop mark ends the reading. Lines are recognised by how they
 * begin, with no trimming, so an indented mark does not count. Unknown lines are skipped silently,
 * while a malformed colour throws an AnalysisError that ends the whole read.
 */
#include "analysis/ScriptTemplate.h"

#include "analysis/AnalysisError.h"
#include "analysis/TextFile.h"

#include <QStringList>

#include <optional>

namespace {

const QString StartMark = QStringLiteral("[START]");
const QString StopMark = QStringLiteral("[STOP]");
const QString CommentMark = QStringLiteral(";");
const QString FromMark = QStringLiteral("[FROM ");
const QString EndMark = QStringLiteral("[END]");
const QString KeywordMark = QStringLiteral("[IF KEYWORD = ");
const QString ExpressionOption = QStringLiteral("[EXPRESSION = ");
const QString DuplicateOption = QStringLiteral("DUPLICATE");
const QString SumOption = QStringLiteral("SUM");
const QString FirstWordOption = QStringLiteral("FIRST WORD");
const QString BoldOption = QStringLiteral("BOLD");
const QString ColorOption = QStringLiteral("COLOR = ");

// The expression runs from after `[EXPRESSION = ` to before the closing bracket.
QString ExpressionText(const QString &line)
{
    // "[EXPRESSION = ab]" has 17 characters, so 2 are taken from position 14. The last character
    // is cut whatever it is.
    return line.mid(14, std::max<qsizetype>(0, line.size() - 15));
}

// Applies the option a line names; returns false when the line is no option.
bool ApplyOption(const QString &line, Keyword &keyword)
{
    if (line.startsWith(ExpressionOption))
        keyword.Expression = ExpressionText(line);
    else if (line.startsWith(DuplicateOption))
        keyword.Duplicate = true;
    else if (line.startsWith(SumOption))
        keyword.Sum = true;
    else if (line.startsWith(FirstWordOption))
        keyword.FirstWord = true;
    else if (line.startsWith(BoldOption))
        keyword.Bold = true;
    else if (line.startsWith(ColorOption))
        keyword.Color = ParseColorValue(line.mid(ColorOption.size()));
    else
        return false;
    return true;
}

std::optional<uint64_t> DigitValue(QChar c, int base)
{
    const char16_t code = c.unicode();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (base == 16) {
        const char16_t lower = c.toLower().unicode();
        if (lower >= u'a' && lower <= u'f')
            return lower - u'a' + 10;
    }
    return std::nullopt;
}

AnalysisError NotAnInteger(const QString &text)
{
    return AnalysisError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

// The name sits between `[IF KEYWORD = "` (15 characters) and `"]` (2 characters);
// the cut positions are taken on trust, as the format always has.
QString KeywordName(const QString &line)
{
    // KeywordMark has 14 characters and no quote, so a line can be shorter than the 17 subtracted
    // here; the clamp then gives an empty name.
    return line.mid(15, std::max<qsizetype>(0, line.size() - 17));
}

bool IsTemplateStartLine(const QString &line)
{
    return line.startsWith(StartMark);
}

bool IsTemplateStopLine(const QString &line)
{
    return line.startsWith(StopMark);
}

bool IsKeywordLine(const QString &line)
{
    return line.startsWith(KeywordMark);
}

bool IsOptionLine(const QString &line)
{
    // These must stay the marks ApplyOption tests. Here no value is parsed, so a malformed colour
    // does not throw.
    for (const QString &mark : {ExpressionOption, DuplicateOption, SumOption, FirstWordOption, BoldOption, ColorOption}) {
        if (line.startsWith(mark))
            return true;
    }
    return false;
}

QString DefaultScriptPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/DefaultScript/DefaultScript.txt");
}

// Accepts leading spaces, one sign, an optional hexadecimal prefix ("$", "x" or "0x") and then
// digits to the end; even a trailing space is an error.
int32_t ParseColorValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Reached with no digits left, as for an empty text, "-" or "0x". A lone "0" is not taken for
    // a prefix and reads as zero.
    if (i == text.size())
        throw NotAnInteger(text);

    // Hexadecimal may use all 32 bits, so "$FF000008" is accepted and becomes a negative int32_t;
    // decimal must fit the signed range, which reaches one further below zero.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const auto digit = DigitValue(text[i], base);
        if (!digit)
            throw NotAnInteger(text);
        value = value * base + *digit;
        // Tested after each digit, so value is at most 32 bits wide before the next multiplication
        // and cannot overflow 64 bits however long the text is.
        if (value > limit)
            throw NotAnInteger(text);
    }
    const auto bits = static_cast<uint32_t>(value);
    // Negating as unsigned avoids signed overflow: "-2147483648" gives the bits 0x80000000, which
    // stay the same when negated and convert to the lowest int32_t.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

KeywordRules ReadScriptTemplate(const QString &path)
{
    return ReadScriptTemplateText(ReadTextFile(path));
}

KeywordRules ReadScriptTemplateText(const QString &text)
{
    const QStringList lines = SplitTextLines(text);
    KeywordRules rules;
    // The body starts after the first line that begins with the start mark.
    qsizetype i = 0;
    for (; i < lines.size() && !IsTemplateStartLine(lines[i]); ++i) {}
    // Steps over the start mark. Without one, i is now past the end and the result has no rules.
    ++i;
    while (i < lines.size()) {
        const QString &line = lines[i];
        if (line.startsWith(CommentMark) || line.startsWith(FromMark) || line.startsWith(EndMark)) {
            ++i;
        } else if (IsKeywordLine(line)) {
            // Rules past the table are read too, for their errors, then dropped.
            Keyword keyword;
            keyword.Name = KeywordName(line);
            ++i;
            for (int options = 0; options < MaxOptionLines && i < lines.size(); ++options, ++i) {
                // The line that breaks the loop is not consumed, so the outer loop reads it again,
                // perhaps as the next keyword. A comment line ends the options too, and options
                // after it are skipped as unknown lines.
                if (!ApplyOption(lines[i], keyword))
                    break;
            }
            rules.AppendKeyword(std::move(keyword));
        } else if (IsTemplateStopLine(line)) {
            break;
        } else {
            ++i;
        }
    }
    return rules;
}
