/*
 * Lowers UTF-8 text either byte by byte or through a QString and the locale. The choice is made
 * for the whole text first and then line by line, so one line with other letters does not slow the
 * ASCII lines around it.
 */
#include "search/LocaleLowerCase.h"

#include "search/TextLines.h"

#include <QString>

namespace {

bool IsAscii(QByteArrayView text)
{
    // Bytes of non-ASCII UTF-8 characters have the top bit set, so one of them is enough to lift
    // the combined value to 0x80 or more.
    unsigned char high = 0;
    for (const char c : text)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

void LowerAscii(QByteArrayView text, char *out)
{
    const qsizetype size = text.size();
    const char *in = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        // The unsigned difference is below 26 just for A to Z: 'A' (65) gives 0, so 32 is added
        // and 97 is 'a'; '@' wraps to 255 and stays.
        out[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) << 5));
    }
}

} // namespace

LocaleLowerCase::LocaleLowerCase()
    : locale_(QLocale::system()),
      asciiLettersPlain_(locale_.toLower(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) ==
                         QLatin1String("abcdefghijklmnopqrstuvwxyz"))
{
}

QByteArray LocaleLowerCase::lower(QByteArrayView text) const
{
    return locale_.toLower(QString::fromUtf8(text)).toUtf8();
}

void LocaleLowerCase::lowerLines(QByteArrayView text, QByteArray &lowered) const
{
    if (asciiLettersPlain_ && IsAscii(text)) {
        lowered.resize(text.size());
        LowerAscii(text, lowered.data());
        return;
    }
    lowered.resize(0);
    lowered.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = FindLineEnd(text, start);
        appendLowerLine(text.sliced(start, end - start), lowered);
        // The line end is copied as it stands, so CR LF still counts as one line end.
        const qsizetype next = end + LineEndLength(text, end);
        lowered.append(text.sliced(end, next - end));
        start = next;
    }
}

void LocaleLowerCase::appendLowerLine(QByteArrayView line, QByteArray &lowered) const
{
    if (asciiLettersPlain_ && IsAscii(line)) {
        const qsizetype at = lowered.size();
        lowered.resize(at + line.size());
        LowerAscii(line, lowered.data() + at);
    } else {
        lowered.append(lower(line));
    }
}
