#include "changes/LeadingCharacters.h"

#include <QRegularExpression>

#include <vector>

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Characters that stand for themselves outside a class (extended mode is never read here).
bool IsLiteral(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || QStringView(u" !\"#%&',-/:;<=>@_`~").contains(c);
}

// "\cX" takes the character after it whatever it is.
qsizetype EscapeLength(QStringView pattern, qsizetype backslash)
{
    return backslash + 1 < pattern.size() && pattern[backslash + 1] == u'c' ? 3 : 2;
}

// The index of the "]" closing the class opened at `open` (the pattern's size
// when there is none). A "]" right after "[" or "[^" is literal, and a POSIX
// class "[:name:]" or "[:^name:]" inside has a "]" of its own.
qsizetype EndOfClass(QStringView pattern, qsizetype open)
{
    qsizetype i = open + 1;
    if (i < pattern.size() && pattern[i] == u'^')
        ++i;
    if (i < pattern.size() && pattern[i] == u']')
        ++i;
    while (i < pattern.size()) {
        if (pattern[i] == u']')
            return i;
        if (pattern[i] == u'\\') {
            i += EscapeLength(pattern, i);
            continue;
        }
        if (pattern.sliced(i).startsWith(u"[:")) {
            qsizetype name = i + 2;
            if (name < pattern.size() && pattern[name] == u'^')
                ++name;
            while (name < pattern.size() && IsAsciiLetter(pattern[name]))
                ++name;
            if (pattern.sliced(name).startsWith(u":]")) {
                i = name + 2;
                continue;
            }
        }
        ++i;
    }
    return i;
}

// The index after the element at `i`; an escape or a whole class is one element.
qsizetype NextElement(QStringView pattern, qsizetype i)
{
    if (pattern[i] == u'\\')
        return i + EscapeLength(pattern, i);
    if (pattern[i] == u'[')
        return EndOfClass(pattern, i) + 1;
    return i + 1;
}

// The alternatives of `pattern` outside all parentheses.
std::vector<QStringView> Alternatives(QStringView pattern)
{
    std::vector<QStringView> alternatives;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); i = NextElement(pattern, i)) {
        if (pattern[i] == u'(') {
            ++depth;
        } else if (pattern[i] == u')') {
            --depth;
        } else if (pattern[i] == u'|' && depth == 0) {
            alternatives.push_back(pattern.sliced(start, i - start));
            start = i + 1;
        }
    }
    alternatives.push_back(pattern.sliced(std::min(start, pattern.size())));
    return alternatives;
}

// The index of the ")" closing the group opened at `open`, -1 when there is none.
qsizetype EndOfGroup(QStringView pattern, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < pattern.size(); i = NextElement(pattern, i)) {
        if (pattern[i] == u'(')
            ++depth;
        else if (pattern[i] == u')' && --depth == 0)
            return i;
    }
    return -1;
}

bool IsOptional(QStringView pattern, qsizetype afterElement)
{
    return afterElement < pattern.size() && QStringView(u"?*{").contains(pattern[afterElement]);
}

// The literal character that must start a match of `alternative`.
std::optional<char> LeadingLiteral(QStringView alternative)
{
    if (alternative.isEmpty() || !IsLiteral(alternative[0]) || IsOptional(alternative, 1))
        return std::nullopt;
    return static_cast<char>(alternative[0].unicode());
}

// Quoting, comment groups and option settings ("(?i)" reaches into the
// alternatives after it, "(?x)" gives blanks and "#" other meanings) are not
// followed by the scan above.
bool HasUnscannedSyntax(QStringView pattern)
{
    static const QRegularExpression optionSetting(QStringLiteral("\\(\\?[-\\^a-zA-Z]"));
    return pattern.contains(u"\\Q") || pattern.contains(u"(?#") || optionSetting.match(pattern).hasMatch();
}

} // namespace

std::optional<AsciiSet> LeadingCharacters(QStringView pattern)
{
    if (!pattern.startsWith(u'^') || HasUnscannedSyntax(pattern) || Alternatives(pattern).size() != 1)
        return std::nullopt;
    const QStringView rest = pattern.sliced(1);
    AsciiSet characters;
    if (const std::optional<char> literal = LeadingLiteral(rest)) {
        characters.set(static_cast<uchar>(*literal));
        return characters;
    }
    if (!rest.startsWith(u"(?:"))
        return std::nullopt;
    const qsizetype end = EndOfGroup(rest, 0);
    if (end < 0 || IsOptional(rest, end + 1))
        return std::nullopt;
    for (QStringView alternative : Alternatives(rest.sliced(3, end - 3))) {
        const std::optional<char> literal = LeadingLiteral(alternative);
        if (!literal)
            return std::nullopt;
        characters.set(static_cast<uchar>(*literal));
    }
    return characters;
}
