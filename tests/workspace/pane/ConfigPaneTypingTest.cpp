#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/TypedCharacters.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;      // what the platform put into the event
    QString expected;  // what the terminals receive
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeyTypes : public ::testing::TestWithParam<KeyCase> {};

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

struct Received {
    int handler;
    QChar character;
    QString paneText;  // what the pane showed when the handler ran

    bool operator==(const Received &) const = default;
};

void PrintTo(const Received &r, std::ostream *out)
{
    *out << "{" << r.handler << ", " << int(r.character.unicode()) << ", \"" << r.paneText.toStdString() << "\"}";
}

class PaneTyping : public ::testing::Test {
protected:
    ConfigPane::TypedCharacterHandler recorder(int id)
    {
        return [this, id](QChar c) { received.push_back({id, c, pane.configurationText()}); };
    }

    ConfigPane pane;
    std::vector<Received> received;
};

TEST_F(PaneTyping, HandlersSeeEachCharacterInOrderBeforeThePaneInsertsIt)
{
    pane.addTypedCharacterHandler(recorder(1));
    pane.addTypedCharacterHandler(recorder(2));
    QTest::keyClicks(&pane, "ab");
    QTest::keyClick(&pane, Qt::Key_Return);

    const std::vector<Received> expected{{1, 'a', ""},   {2, 'a', ""},   {1, 'b', "a"},
                                         {2, 'b', "a"},  {1, QChar(13), "ab"}, {2, QChar(13), "ab"}};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(pane.configurationText(), "ab\n");
}

TEST_F(PaneTyping, AThrowingHandlerDoesNotStopTheNextOne)
{
    pane.addTypedCharacterHandler([](QChar) { throw std::runtime_error("connection dropped"); });
    pane.addTypedCharacterHandler(recorder(2));
    QTest::keyClick(&pane, Qt::Key_X);

    EXPECT_EQ(received, (std::vector<Received>{{2, 'x', ""}}));
    EXPECT_EQ(pane.configurationText(), "x");
}

TEST_F(PaneTyping, KeysThatTypeNothingCallNoHandler)
{
    pane.setConfigurationText("abc");
    pane.addTypedCharacterHandler(recorder(1));
    QTest::keyClick(&pane, Qt::Key_Right);
    QTest::keyClick(&pane, Qt::Key_F5);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(pane.textCursor().position(), 1);  // the pane still handled the arrow
}

TEST_F(PaneTyping, AHandlerCanSendTheCharacterToTheEnd)
{
    pane.setConfigurationText("Router#");
    pane.addTypedCharacterHandler([this](QChar) { pane.moveCaretToEnd(); });
    QTest::keyClick(&pane, Qt::Key_S);
    EXPECT_EQ(pane.configurationText(), "Router#s");
}

} // namespace
