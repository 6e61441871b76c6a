// Device bytes to text: UTF-8 where the bytes are valid UTF-8, Latin-1 for
// every other byte, whatever the blocks the stream arrives in.
#include "net/DeviceTextDecoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Concatenated pieces, each decoded on its own terms by Qt: the oracle.
struct Piece {
    enum class As { Utf8, Latin1 };
    As as;
    QByteArray bytes;
};

// Decoding piece by piece keeps bytes of neighbouring pieces from combining: "caf" as UTF-8 and
// then E9 as Latin-1 gives "café".
QString Expected(std::initializer_list<Piece> pieces)
{
    QString text;
    for (const Piece &piece : pieces)
        text += piece.as == Piece::As::Utf8 ? QString::fromUtf8(piece.bytes) : QString::fromLatin1(piece.bytes);
    return text;
}

// The same bytes with the piece boundaries gone, which is all the decoder gets to see.
QByteArray Joined(std::initializer_list<Piece> pieces)
{
    QByteArray bytes;
    for (const Piece &piece : pieces)
        bytes += piece.bytes;
    return bytes;
}

// The bytes must be valid UTF-8 on their own, or fromUtf8 would put replacement characters into
// the expected text.
Piece Utf8(QByteArray bytes)
{
    return {Piece::As::Utf8, std::move(bytes)};
}

// Each byte becomes the one character with the same number, so the expected text grows by as many
// characters as there are bytes.
Piece Latin1(QByteArray bytes)
{
    return {Piece::As::Latin1, std::move(bytes)};
}

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;
};

void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

DecodeCase Case(const char *name, std::initializer_list<Piece> pieces)
{
    return {name, Joined(pieces), Expected(pieces)};
}

// Bounds worth knowing: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be one
// past it; ED 9F BF is U+D7FF, just before the surrogates that start at ED A0 80. C0 AF is an
// overlong "/". The NUL row passes its length because a plain literal would end at the NUL. No
// case may end in an unfinished sequence, since the tests below expect nothing held back and join
// the cases end to end.
const DecodeCase Cases[] = {
    Case("Ascii", {Utf8("Router# show ip\r\n\a\x1b[0m")}),
    Case("TwoThreeAndFourByteCharacters", {Utf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf>")}),
    Case("LoneLatin1Letters", {Utf8("caf"), Latin1("\xe9"), Utf8(" "), Latin1("\xfc\xdf\xff"), Utf8(">")}),
    Case("Latin1LetterBeforeAContinuationLikeByte", {Latin1("\xe9\xa9"), Utf8("x")}),
    Case("C1BytesAlone", {Latin1("\x80\x9f\xa0")}),
    Case("TruncatedBeforeAscii", {Latin1("\xe2\x82"), Utf8("A"), Latin1("\xf0\x9f\x98"), Utf8("B")}),
    Case("TruncatedBeforeAnotherLead", {Latin1("\xe2\x82"), Utf8("\xe2\x82\xac")}),
    Case("OverlongForms", {Latin1("\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf")}),
    Case("Surrogates", {Latin1("\xed\xa0\x80\xed\xbf\xbf"), Utf8("\xed\x9f\xbf")}),
    Case("AboveTheLastCodePoint", {Latin1("\xf4\x90\x80\x80\xf5\x80\x80\x80\xfe")}),
    Case("TheReplacementCharacterItselfStays", {Utf8("\xef\xbf\xbd")}),
    Case("NulAndHighAsciiMixed", {Utf8(QByteArray("a\0b", 3)), Latin1("\xa3"), Utf8("\xc2\xa3")}),
};

class DecodeWhole : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeWhole, GivesUtf8WhereValidAndLatin1ForEveryOtherByte)
{
    const DecodeCase &c = GetParam();
    DeviceTextDecoder decoder;
    EXPECT_EQ(decoder.decode(c.bytes), c.text);
    // Empty because each case ends with a byte that is already decided; a held lead byte would
    // come out here.
    EXPECT_EQ(decoder.finish(), "");
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Streams, DecodeWhole, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every case back to back, so each kind of byte meets each block boundary.
QByteArray MixedStream()
{
    QByteArray stream;
    for (const DecodeCase &c : Cases)
        stream += c.bytes;
    return stream;
}

// Adding up the texts case by case is right only while no case ends in bytes that the start of the
// next one could complete.
QString MixedText()
{
    QString text;
    for (const DecodeCase &c : Cases)
        text += c.text;
    return text;
}

TEST(DeviceTextDecoder, SplitAtEveryOffsetGivesTheWholeStreamsText)
{
    const QByteArray stream = MixedStream();
    // Both ends are included, so an empty first block and an empty second block are tried as well.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        DeviceTextDecoder decoder;
        QString text = decoder.decode(stream.first(cut));
        text += decoder.decode(stream.sliced(cut));
        ASSERT_EQ(text, MixedText()) << "cut after byte " << cut;
    }
}

TEST(DeviceTextDecoder, OneByteBlocksGiveTheWholeStreamsText)
{
    const QByteArray stream = MixedStream();
    DeviceTextDecoder decoder;
    QString text;
    // Each view covers the loop's own copy of one byte, which is gone by the next round, so the
    // decoder has to copy what it holds over.
    for (const char byte : stream)
        text += decoder.decode(QByteArrayView(&byte, 1));
    EXPECT_EQ(text, MixedText());
}

// Of all two-byte streams only a lead byte 0xC2 to 0xDF with a continuation
// byte is one character; every other pair is two Latin-1 characters.
TEST(DeviceTextDecoder, EveryTwoByteStreamIsOneUtf8CharacterOrTwoLatin1Ones)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char bytes[] = {char(first), char(second)};
            const bool oneCharacter = first >= 0xC2 && first <= 0xDF && second >= 0x80 && second <= 0xBF;
            // The lead byte gives five bits and the continuation six: C3 A9 is (03 << 6) | 29 =
            // E9, which is "é".
            const QString expected = oneCharacter ? QString(QChar(((first & 0x1F) << 6) | (second & 0x3F)))
                                                  : QString::fromLatin1(bytes, 2);
            DeviceTextDecoder decoder;
            QString text = decoder.decode(QByteArrayView(bytes, 2));
            // Needed for pairs such as 41 C3, where the second byte could still open a character
            // and is held until the end of the stream.
            text += decoder.finish();
            ASSERT_EQ(text, expected) << std::hex << first << ' ' << second;
        }
    }
}

TEST(DeviceTextDecoder, HoldsAnUnfinishedSequenceUntilTheNextBlock)
{
    DeviceTextDecoder decoder;
    // C3 opens a two-byte character, so only the text before it is handed out; A9 in the next
    // block completes it.
    EXPECT_EQ(decoder.decode("caf\xc3"), "caf");
    EXPECT_EQ(decoder.decode("\xa9>"), "é>");
}

TEST(DeviceTextDecoder, FinishShowsWhatWasHeldAsLatin1AndStartsAfresh)
{
    DeviceTextDecoder decoder;
    EXPECT_EQ(decoder.decode("Entr\xc3"), "Entr");
    // finish must also forget the held byte, or the A9 below would join it to make "é" instead of
    // standing alone.
    EXPECT_EQ(decoder.finish(), "\u00c3");
    EXPECT_EQ(decoder.decode("\xa9"), "\u00a9") << "the next connection's byte does not complete the old one's";
}

}  // namespace
