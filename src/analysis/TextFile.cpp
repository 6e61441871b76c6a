/*
 * Turns a file's bytes into text and text into lines: ReadTextFile hands its bytes to DecodeText,
 * and SplitTextLines normalizes line ends first so that it can split on LF alone.
 */
#include "analysis/TextFile.h"

#include "analysis/AnalysisError.h"

#include <QFile>
#include <QStringDecoder>

QString DecodeText(const QByteArray &bytes)
{
    if (auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);  // drops the byte-order mark itself
        return decoder.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such input
    // falls back to Latin-1 as well.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AnalysisError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AnalysisError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return DecodeText(bytes);
}

QString NormalizeLineEnds(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString normalized = text;
    // CR LF must go first: with lone CR replaced before it, "a\r\nb" would become "a\n\nb" and
    // gain a line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized;
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines = NormalizeLineEnds(text).split(QLatin1Char('\n'));
    // "a\n" splits into "a" and "", and the last part is dropped; empty text gives no lines at
    // all.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    else if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}
