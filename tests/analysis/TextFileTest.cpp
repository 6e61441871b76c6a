/*
 * Checks that SplitTextLines and TextDocument cut text at the same line ends, and that DecodeText
 * chooses the encoding from the bytes.
 */
#include "analysis/TextDocument.h"
#include "analysis/TextFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFileTest, SplitLinesTreatsEveryLineEndAlikeAndIgnoresAFinalOne)
{
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd\n"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines(""), QStringList{});
    EXPECT_EQ(SplitTextLines("\n"), QStringList{""});
}

TEST(TextFileTest, DocumentLinesEndAtTheFinalLineBreakLikeThePane)
{
    TextDocument doc("a\r\n\rb\n");
    EXPECT_EQ(doc.lineCount(), 3);
    EXPECT_EQ(doc.line(1), "");
    EXPECT_EQ(doc.line(2), "b");
    EXPECT_TRUE(TextDocument("").isEmpty());
    EXPECT_EQ(TextDocument("").lineCount(), 0);
}

TEST(TextFileTest, DecodesBomsUtf8AndFallsBackToLatin1)
{
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFx\xC3\xA9"), QString::fromUtf8("x\u00e9"));
    // The length of 4 keeps the final zero byte, the high half of the UTF-16 x.
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFEx\0", 4)), "x");
    // A lone E9 is invalid UTF-8, hence Latin-1.
    EXPECT_EQ(DecodeText("x\xE9"), QString::fromUtf8("x\u00e9"));
}

} // namespace
