#include "tasks/files/TaskFileSyntax.h"

#include <QHash>
#include <QList>

namespace {

constexpr char EscapedCharacters[] = "\\\"'?abfnrtvx01234567";

QString LineText(qsizetype index)
{
    return QStringLiteral("line %1").arg(index + 1);
}

// Where the quoted value that `value` starts with ends; -1 when never.
qsizetype ClosingQuote(const QByteArray &value)
{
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
        if (i + 1 == value.size() || !QByteArrayView(EscapedCharacters).contains(value[i + 1]))
            return false;
        ++i;
    }
    return true;
}

std::optional<QString> ValueProblem(const QByteArray &value)
{
    if (!EveryBackslashEscapes(value))
        return QStringLiteral("holds a \\ that starts no escape, which QSettings would drop: write \\\\ for a "
                              "backslash");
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

}  // namespace

QString TaskFileKeyName(const QString &group, const QString &key)
{
    return group.isEmpty() ? key : QLatin1Char('[') + group + QStringLiteral("] ") + key;
}

std::optional<QString> TaskFileSyntaxProblem(const QByteArray &text)
{
    // A byte order mark, as some editors write one, is no part of the first line.
    QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // QSettings ends a line at a bare CR too: these checks must see its lines.
    const QList<QByteArray> lines = body.replace("\r\n", "\n").replace('\r', '\n').split('\n');
    QString group;
    QHash<QString, qsizetype> keyLines;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return LineText(index) + QStringLiteral(": the group name has no closing ]");
            group = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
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
