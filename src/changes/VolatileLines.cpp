#include "changes/VolatileLines.h"

#include "changes/LeadingCharacters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using SourcePattern = VolatileLines::Source;

VolatileLinesError BadExpression(const QString &sourceName, int lineNumber, const QString &pattern,
                                 const QRegularExpression &expression)
{
    // One arg() call, so a "%" in the pattern or the file name is never taken for a placeholder.
    return VolatileLinesError(
        QStringLiteral("%1, line %2: \"%3\" is not a valid regular expression: %4 (at character %5)")
            .arg(sourceName, QString::number(lineNumber), pattern, expression.errorString(),
                 QString::number(expression.patternErrorOffset() + 1))
            .toStdString());
}

VolatileLinesError CannotRead(const QFile &file)
{
    return VolatileLinesError(
        QStringLiteral("Cannot read \"%1\": %2").arg(file.fileName(), file.errorString()).toStdString());
}

// Whether the pattern means the same as one branch of an alternation. Groups
// would renumber backreferences, a backtracking verb like (*COMMIT) could stop
// the other branches, and a whole-pattern recursion would recurse into all of
// them; a pattern whose end swallows the closing parenthesis (a trailing
// comment, \Q without \E) does not compile once wrapped.
bool CanJoinAlternation(const SourcePattern &pattern)
{
    if (pattern.expression.captureCount() != 0)
        return false;
    for (const char *construct : {"(*", "(?R", "(?0", "\\g<0", "\\g'0"}) {
        if (pattern.text.contains(QLatin1String(construct)))
            return false;
    }
    return QRegularExpression(QStringLiteral("(?:") + pattern.text + QLatin1Char(')')).isValid();
}

// Every line is tried against each expression, so as few expressions as
// possible: one alternation of all patterns that allow it, the others alone.
std::vector<QRegularExpression> Combine(const std::vector<SourcePattern> &patterns)
{
    std::vector<QRegularExpression> combined;
    QStringList branches;
    for (const SourcePattern &pattern : patterns) {
        if (CanJoinAlternation(pattern))
            branches.append(QStringLiteral("(?:") + pattern.text + QLatin1Char(')'));
        else
            combined.push_back(pattern.expression);
    }
    if (!branches.isEmpty())
        combined.emplace_back(branches.join(QLatin1Char('|')));
    for (QRegularExpression &expression : combined)
        expression.optimize();
    return combined;
}

// Nothing when one expression leaves the first character open.
std::optional<AsciiSet> FirstCharacters(const std::vector<SourcePattern> &patterns)
{
    AsciiSet characters;
    for (const SourcePattern &pattern : patterns) {
        const std::optional<AsciiSet> leading = LeadingCharacters(pattern.text);
        if (!leading)
            return std::nullopt;
        characters |= *leading;
    }
    return characters;
}

} // namespace

QString DiffIgnoreFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("DiffIgnore.txt"));
}

QString DiffIgnoreFilePath(const QString &programFolder, const QString &fallbackFolder)
{
    const QString own = DiffIgnoreFilePath(programFolder);
    return fallbackFolder.isEmpty() || QFileInfo::exists(own) ? own : DiffIgnoreFilePath(fallbackFolder);
}

VolatileLines VolatileLines::FromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotRead(file);
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CannotRead(file);
    return FromText(text, path);
}

VolatileLines VolatileLines::FromText(const QByteArray &text, const QString &sourceName)
{
    std::vector<SourcePattern> patterns;
    const QString content = QString::fromUtf8(text);
    int lineNumber = 0;
    for (QStringView line : QStringTokenizer(content, QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Blanks around a pattern are part of it: they may be what it matches.
        const QString pattern = line.toString();
        QRegularExpression expression(pattern);
        if (!expression.isValid())
            throw BadExpression(sourceName, lineNumber, pattern, expression);
        patterns.push_back({std::move(expression), pattern, lineNumber});
    }
    VolatileLines lines;
    lines.sourceName_ = sourceName;
    lines.patterns_ = Combine(patterns);
    lines.firstCharacters_ = FirstCharacters(patterns);
    lines.sources_ = std::move(patterns);
    return lines;
}

bool VolatileLines::couldMatch(QByteArrayView line) const
{
    if (patterns_.empty())
        return false;
    if (!firstCharacters_)
        return true;
    const auto first = line.isEmpty() ? 0x80 : static_cast<uchar>(line.front());
    return first < 0x80 && firstCharacters_->test(first);
}

bool VolatileLines::matches(QByteArrayView line) const
{
    if (!couldMatch(line))
        return false;
    // Configurations are UTF-8 or an 8-bit code page: a line that is not valid
    // UTF-8 is read as Latin-1, so its ASCII part still matches as written.
    QVarLengthArray<char16_t, 256> latin1(line.size());
    bool ascii = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<uchar>(line[i]);
        latin1[i] = byte;
        ascii = ascii && byte < 0x80;
    }
    QString utf8;
    if (!ascii && line.isValidUtf8())
        utf8 = QString::fromUtf8(line);
    const QStringView text = utf8.isNull() ? QStringView(latin1.constData(), latin1.size()) : QStringView(utf8);
    for (const QRegularExpression &expression : patterns_) {
        const QRegularExpressionMatch match = expression.match(text, 0, QRegularExpression::NormalMatch,
                                                               QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.isValid())
            throwUndecided(text);
        if (match.hasMatch())
            return true;
    }
    return false;
}

void VolatileLines::throwUndecided(QStringView line) const
{
    const auto undecided = [line](const Source &source) {
        return !source.expression.match(line, 0, QRegularExpression::NormalMatch,
                                        QRegularExpression::DontCheckSubjectStringMatchOption)
                    .isValid();
    };
    const auto source = std::find_if(sources_.begin(), sources_.end(), undecided);
    const QString shown = line.size() > 80 ? line.left(80).toString() + QStringLiteral("...") : line.toString();
    // One arg() call, so a "%" in the pattern or the line is never taken for a placeholder.
    if (source == sources_.end())
        throw VolatileLinesError(QStringLiteral("%1: the expressions take too long to decide on the line \"%2\"; "
                                                "nothing was compared")
                                     .arg(sourceName_, shown)
                                     .toStdString());
    throw VolatileLinesError(
        QStringLiteral("%1, line %2: \"%3\" takes too long to decide on the line \"%4\" (it backtracks without "
                       "end); nothing was compared: rewrite the expression")
            .arg(sourceName_, QString::number(source->lineNumber), source->text, shown)
            .toStdString());
}
