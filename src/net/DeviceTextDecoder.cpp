/*
 * Decodes a byte stream step by step: SequenceAt classifies the bytes at one position, and decode
 * appends a character, or holds back an end that the next block may complete. Held bytes go in
 * front of that next block, so a connection needs one decoder of its own, fed in order, and a call
 * to finish once the stream ends.
 */
#include "net/DeviceTextDecoder.h"

namespace {

struct Utf8Sequence {
    enum class Kind { Complete, Unfinished, Invalid };
    Kind kind = Kind::Invalid;
    int length = 0;
    char32_t codePoint = 0;
};

// The well-formed UTF-8 sequence starting at `at`, as Unicode's table of them
// allows: no overlong forms, no surrogates, nothing above U+10FFFF.
Utf8Sequence SequenceAt(QByteArrayView bytes, qsizetype at)
{
    using Kind = Utf8Sequence::Kind;
    const auto lead = static_cast<uchar>(bytes[at]);
    if (lead < 0x80)
        return {Kind::Complete, 1, lead};
    int length = 0;
    char32_t codePoint = 0;
    // The range of the second byte; every later byte is 0x80 to 0xBF.
    uchar secondLow = 0x80;
    uchar secondHigh = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to Invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // After 0xE0 a lower second byte would be overlong; after 0xED a higher one would give a
        // surrogate.
        if (lead == 0xE0)
            secondLow = 0xA0;
        if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        // The same for four bytes: 0xF0 excludes overlong forms, 0xF4 anything above U+10FFFF.
        if (lead == 0xF0)
            secondLow = 0x90;
        if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return {};
    }
    for (int offset = 1; offset < length; ++offset) {
        // Reached only when the bytes so far fit, so a wrong byte is Invalid at once and is not
        // held.
        if (at + offset >= bytes.size())
            return {Kind::Unfinished};
        const auto next = static_cast<uchar>(bytes[at + offset]);
        const uchar low = offset == 1 ? secondLow : 0x80;
        const uchar high = offset == 1 ? secondHigh : 0xBF;
        if (next < low || next > high)
            return {};
        // Each later byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {Kind::Complete, length, codePoint};
}

}  // namespace

QString DeviceTextDecoder::decode(QByteArrayView block)
{
    QByteArray bytes;
    // Leaves held_ empty, so it is filled again only if this block too ends inside a sequence.
    bytes.swap(held_);
    bytes.append(block);
    QString text;
    text.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const Utf8Sequence sequence = SequenceAt(bytes, at);
        switch (sequence.kind) {
        case Utf8Sequence::Kind::Complete:
            text.append(QChar::fromUcs4(sequence.codePoint));
            at += sequence.length;
            break;
        case Utf8Sequence::Kind::Unfinished:
            held_ = bytes.sliced(at);
            return text;
        case Utf8Sequence::Kind::Invalid:
            // Only this byte: what follows may start a valid sequence of its own.
            text.append(QChar(static_cast<uchar>(bytes[at])));
            // In E2 41, the E2 shows as U+00E2 and the 41 is then read as "A".
            ++at;
            break;
        }
    }
    return text;
}

QString DeviceTextDecoder::finish()
{
    const QString rest = QString::fromLatin1(held_);
    held_.clear();
    return rest;
}
