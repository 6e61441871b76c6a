/*
 * Builds key events by hand, one for each row of a table, and compares the string TypedCharacters
 * returns with the one in the row. No widget or event loop is involved, so the result depends on
 * the key, modifiers and text of the event alone.
 */
#include "workspace/pane/TypedCharacters.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;      // what the platform put into the event
    QString expected;  // what the terminals receive
};

// Google Test finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeyTypes : public ::testing::TestWithParam<KeyCase> {};

// Return gives character 13 even when the event has no text, and Delete gives nothing although its
// text is \x7f, so the text cannot just be passed through. Ctrl with "c" must give 3 (0x63 &
// 0x1F), while text that is already 26 stays 26.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTypes,
    ::testing::Values(
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, "\r", QString(QChar(13))},
        KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", QString(QChar(13))},
        KeyCase{"ReturnWithoutText", Qt::Key_Return, Qt::NoModifier, "", QString(QChar(13))},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", QString(QChar(8))},
        KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, " ", " "},
        KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
        KeyCase{"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        KeyCase{"CtrlLetterGivenItsLetter", Qt::Key_C, Qt::ControlModifier, "c", QString(QChar(3))},
        KeyCase{"CtrlLetterGivenItsCode", Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)), QString(QChar(26))},
        KeyCase{"CtrlAltIsAnAltGrCharacter", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@", "@"},
        KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
        KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
        KeyCase{"Arrow", Qt::Key_Left, Qt::NoModifier, "", ""},
        KeyCase{"FunctionKey", Qt::Key_F5, Qt::NoModifier, "", ""},
        KeyCase{"DeleteWithDelText", Qt::Key_Delete, Qt::NoModifier, "\x7f", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(KeyTypes, GivesTheCharactersATerminalReceives)
{
    const KeyCase &c = GetParam();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(TypedCharacters(event), c.expected);
}

} // namespace
