/*
 * Checks which ASCII characters LeadingCharacters says a match of a pattern can start with. A row
 * holds a pattern and either those characters as a string or nullptr, meaning the function must
 * give no answer; the test turns the string into an AsciiSet and compares the two.
 */
#include "changes/LeadingCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LeadingCase {
    const char *title;
    const char16_t *pattern;
    const char *characters;  // nullptr: left open
};

std::ostream &operator<<(std::ostream &out, const LeadingCase &c) { return out << c.title; }

class LeadingTable : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingTable, NamesOnlyCharactersEveryMatchStartsWith)
{
    const LeadingCase &c = GetParam();
    const std::optional<AsciiSet> leading = LeadingCharacters(QStringView(c.pattern));
    if (!c.characters) {
        // The streamed text is evaluated only when the expectation fails, that is when leading
        // holds a set, so an empty optional is not dereferenced.
        EXPECT_FALSE(leading) << leading->to_string();
        return;
    }
    AsciiSet expected;
    // "MTW" sets three bits; the cast keeps a signed char from becoming a negative index.
    for (const char *character = c.characters; *character; ++character)
        expected.set(static_cast<unsigned char>(*character));
    ASSERT_TRUE(leading);
    EXPECT_EQ(*leading, expected);
}

// Some nullptr rows have no fixed start: ^a?b can match at b, and in ^ab|cd the anchor belongs to
// the first alternative alone, so cd matches anywhere. Others put a parenthesis in a class, an
// escape or a comment, where it must not count as grouping: in ^a[(]|b the bar is still at top
// level.
INSTANTIATE_TEST_SUITE_P(
    Patterns, LeadingTable,
    ::testing::Values(
        LeadingCase{"AnchoredLiteral", u"^ntp clock-period \\d+$", "n"},
        LeadingCase{"AnchoredPunctuation", u"^! Last", "!"},
        LeadingCase{"RepeatedFirstCharacter", u"^!+ Last", "!"},
        LeadingCase{"GroupOfAlternatives", u"^(?:Mon|Tue|Wed) \\d", "MTW"},
        LeadingCase{"AlternativesInsideALaterGroup", u"^a(?:b|c)", "a"},
        LeadingCase{"BarInsideAClass", u"^a[|(]x", "a"},
        LeadingCase{"BracketFirstInAClass", u"^a[]|(]x", "a"},
        LeadingCase{"PosixClassInsideAClass", u"^a[[:alpha:]|(]x", "a"},
        LeadingCase{"EscapedBar", u"^a\\|b", "a"},
        LeadingCase{"Unanchored", u"clock-period", nullptr},
        LeadingCase{"AnchorInTheMiddle", u"x^a", nullptr},
        LeadingCase{"OptionalFirstCharacter", u"^a?b", nullptr},
        LeadingCase{"StarredFirstCharacter", u"^a*b", nullptr},
        LeadingCase{"CountedFirstCharacter", u"^a{0,2}b", nullptr},
        LeadingCase{"ClassFirst", u"^[ab]c", nullptr},
        LeadingCase{"EscapeFirst", u"^\\d", nullptr},
        LeadingCase{"AnyCharacterFirst", u"^.x", nullptr},
        LeadingCase{"CapturingGroupFirst", u"^(a)", nullptr},
        LeadingCase{"TopLevelAlternative", u"^ab|cd", nullptr},
        LeadingCase{"TopLevelAlternativeAfterAClassWithAParenthesis", u"^a[(]|b", nullptr},
        LeadingCase{"TopLevelAlternativeAfterAPosixClass", u"^a[[:alpha:](]|b", nullptr},
        LeadingCase{"TopLevelAlternativeAfterAControlEscape", u"^a\\c(|b", nullptr},
        LeadingCase{"EmptyAlternativeInTheGroup", u"^(?:a|)b", nullptr},
        LeadingCase{"OptionalGroup", u"^(?:a|b)?c", nullptr},
        LeadingCase{"OptionCarriedIntoLaterAlternatives", u"^(?:x(?i)|mon)", nullptr},
        LeadingCase{"ExtendedMode", u"^ a(?x)", nullptr},
        LeadingCase{"CommentGroup", u"^a(?#(|)|b", nullptr},
        LeadingCase{"Quoted", u"^a\\Q(\\E|b", nullptr}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
