/*
 * Turns small texts into a TextDocument and compares the lines read back through lineCount and
 * line with a table of expected lists. The table fixes the rule that a line break ends a line and
 * does not start another.
 */
#include "analysis/TextDocument.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char *name;
    QString text;
    QStringList lines;
};

std::ostream &operator<<(std::ostream &out, const LinesCase &c) { return out << c.name; }

class TextDocumentLines : public ::testing::TestWithParam<LinesCase> {};

INSTANTIATE_TEST_SUITE_P(
    Texts, TextDocumentLines,
    ::testing::Values(LinesCase{"EmptyTextHasNoLine", "", {}},
                      LinesCase{"ALineBreakAloneIsOneEmptyLine", "\n", {""}},
                      LinesCase{"NoFinalLineBreak", "a\nb", {"a", "b"}},
                      LinesCase{"AFinalLineBreakStartsNoLine", "a\nb\n", {"a", "b"}},
                      LinesCase{"AnEmptyLineBeforeTheFinalBreakIsALine", "a\n\n", {"a", ""}},
                      LinesCase{"FinalCrLf", "a\r\n\r\n", {"a", ""}},
                      LinesCase{"FinalLoneCr", "a\rb\r", {"a", "b"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(TextDocumentLines, AreWhatTheLineBreaksSeparate)
{
    const TextDocument document(GetParam().text);
    QStringList lines;
    for (int i = 0; i < document.lineCount(); ++i)
        lines << document.line(i);
    EXPECT_EQ(lines, GetParam().lines);
    // "\n" has one line, an empty one, yet isEmpty must be false for it: emptiness follows the
    // text, not what the lines hold.
    EXPECT_EQ(document.isEmpty(), GetParam().text.isEmpty());
}

} // namespace
