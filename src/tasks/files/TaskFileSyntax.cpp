/*
 * Finds what QSettings would silently drop, cut short or merge in a task file's raw text, and
 * writes values and key names the way such a file spells them. TaskFileSyntaxProblem goes through
 * the lines, remembers the current group and stops at the first fault, leaving the part after the
 * equals sign to ValueProblem. TaskFileValue works in the other direction, and its quoting and
 * escaping have to keep to the rules ValueProblem enforces.
 */
#include "tasks/files/TaskFileSyntax.h"

#include <QHash>
#include <QList>

namespace {

// What may follow a backslash. Octal escapes start with 0 to 7, so "\8" is refused.
constexpr char EscapedCharacters[] = "\\\"'?abfnrtvx01234567";

QString LineText(qsizetype index)
{
    return QStringLiteral("line %1").arg(index + 1);
}

// Where the quoted value that `value` starts with ends; -1 when never.
qsizetype ClosingQuote(const QByteArray &value)
{
    // Starts behind the opening quote. A backslash takes the next character with it, so "a\"b" in
    // its quotes closes at index 5, not at 3.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == '\\')
            ++i;
        else if (value[i] == '"')
            return i;
    }
    return -1;
}

bool EveryBackslashEscapes(const QByteArray &value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\')
            continue;
        // A backslash at the very end has nothing to escape and is refused too.
        if (i + 1 == value.size() || !QByteArrayView(EscapedCharacters).contains(value[i + 1]))
            return false;
        // Steps over the escaped character; otherwise the second backslash of "\\d" would be taken
        // for the start of an escape.
        ++i;
    }
    return true;
}

std::optional<QString> ValueProblem(const QByteArray &value)
{
    // Comes first because it applies inside quotes as well as outside.
    if (!EveryBackslashEscapes(value))
        return QStringLiteral("holds a \\ that starts no escape, which QSettings would drop: write \\\\ for a "
                              "backslash");
    // Inside quotes a semicolon is plain text, so the checks further down are for unquoted values
    // only.
    if (value.startsWith('"')) {
        if (ClosingQuote(value) < 0)
            return QStringLiteral("opens a \" that is never closed, which would swallow the lines after it");
        return std::nullopt;
    }
    if (value.contains(';'))
        return QStringLiteral("holds a ; outside double quotes, where QSettings would end the value: write the "
                              "value in double quotes");
    if (value.contains('"'))
        return QStringLiteral("holds a \" inside the value: write the whole value in double quotes, with \\\" for "
                              "the quote");
    return std::nullopt;
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

QByteArray TaskFileValue(const QString &value)
{
    QString text;
    // Blanks at either end are trimmed from an unquoted value when it is read.
    bool quoted = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    bool afterHexEscape = false;
    for (const QChar character : value) {
        const char16_t c = character.unicode();
        // A hex escape takes in every hex digit after it: the character 1 followed by "a" would
        // read back as 0x1a. The "a" is therefore escaped too, giving "\x1\x61".
        const bool hexEscapeNeeded = afterHexEscape && IsHexDigit(c);
        afterHexEscape = false;
        switch (c) {
        // Here `continue` moves on to the next character, while `break` would only leave the
        // switch and append this one again.
        case u'\\': text += QStringLiteral("\\\\"); continue;
        case u'"': text += QStringLiteral("\\\""); quoted = true; continue;
        case u',':
        case u';': text += character; quoted = true; continue;
        case u'\a': text += QStringLiteral("\\a"); continue;
        case u'\b': text += QStringLiteral("\\b"); continue;
        case u'\f': text += QStringLiteral("\\f"); continue;
        case u'\n': text += QStringLiteral("\\n"); continue;
        case u'\r': text += QStringLiteral("\\r"); continue;
        case u'\t': text += QStringLiteral("\\t"); continue;
        case u'\v': text += QStringLiteral("\\v"); continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F || hexEscapeNeeded) {
            text += QStringLiteral("\\x") + QString::number(c, 16);
            afterHexEscape = true;
            continue;
        }
        text += character;
    }
    // QSettings reads a leading @ as the mark of a typed value and @@ as a plain @, so "@home"
    // becomes "@@home". This has to be done before the quotes go around the text.
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    if (quoted)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text.toUtf8();
}

QString TaskFileKeyName(const QString &group, const QString &key)
{
    return group.isEmpty() ? key : QLatin1Char('[') + group + QStringLiteral("] ") + key;
}

QString SettingsKeyName(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return key;
    // Only the first slash separates the group; the later ones were backslashes in the file.
    return TaskFileKeyName(key.left(slash), key.mid(slash + 1).replace(QLatin1Char('/'), QLatin1Char('\\')));
}

std::optional<QString> TaskFileSyntaxProblem(const QByteArray &text)
{
    // A byte order mark, as some editors write one, is no part of the first line.
    QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // QSettings ends a line at a bare CR too: these checks must see its lines.
    const QList<QByteArray> lines = body.replace("\r\n", "\n").replace('\r', '\n').split('\n');
    QString group;
    // Holds the line each full name was first seen on. Group and key are joined, so a key repeated
    // under a second [Task] header counts as given twice.
    QHash<QString, qsizetype> keyLines;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        // Skipped lines still count in the index, so messages give the line an editor shows.
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return LineText(index) + QStringLiteral(": the group name has no closing ]");
            group = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        // Only the first equals sign divides: "Keyword=a=b" has the value "a=b". The test below
        // covers both a line without one (-1) and one without a key (0).
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return LineText(index) + QStringLiteral(" is neither [Group] nor Key=Value");
        const QString name = TaskFileKeyName(group, QString::fromUtf8(line.left(equals).trimmed()));
        if (const auto earlier = keyLines.constFind(name); earlier != keyLines.cend())
            return name + QStringLiteral(" is given twice (%1 and %2)").arg(LineText(*earlier), LineText(index));
        keyLines.insert(name, index);
        if (const auto problem = ValueProblem(line.mid(equals + 1).trimmed()))
            return name + QStringLiteral(" (%1) ").arg(LineText(index)) + *problem;
    }
    return std::nullopt;
}
