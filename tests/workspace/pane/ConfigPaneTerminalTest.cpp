// The pane as a terminal's screen: where typing and pastes go, copying, and
// the line being typed shown after the text without being part of it.
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/FindText.h"
#include "workspace/pane/PaneTerminalKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Stands in for the terminal and keeps typed characters and pastes apart, so a test can tell by
// which way text arrived.
class RecordingKeys : public PaneTerminalKeys {
public:
    void typed(QChar character) override { typedText.append(character); }
    void pasted(const QString &text) override { pastes << text; }

    QString typedText;
    QStringList pastes;
};

class PaneAsTerminal : public ::testing::Test {
protected:
    PaneAsTerminal()
    {
        pane.setConfigurationText("hostname core1\nRouter#");
        // The pane gets a plain pointer to a member of the fixture, so the fixture stays the
        // owner.
        pane.setTerminalKeys(&keys);
        pane.show();
        pane.setFocus();
    }
    // keys is declared after pane and so destroyed before it; detaching first keeps the pane from
    // holding a pointer to a dead object.
    ~PaneAsTerminal() override { pane.setTerminalKeys(nullptr); }

    ConfigPane pane;
    RecordingKeys keys;
};

TEST_F(PaneAsTerminal, TypedCharactersGoToTheTerminalAndTheTextStaysAsItWas)
{
    pane.selectRange(3, 0);  // a click in the middle changes nothing
    QTest::keyClicks(&pane, "sh");
    QTest::keyClick(&pane, Qt::Key_Tab);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QTest::keyClick(&pane, Qt::Key_Delete);
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Return);

    // Ctrl with a letter sends the letter's place in the alphabet: C is 3, X is 24 (0x18), Z is 26
    // (0x1a). They neither copy, cut nor undo here. Delete sends nothing, and Return sends a CR.
    EXPECT_EQ(keys.typedText, QString("sh\t\x03\b\x18\x1a\r"));
    EXPECT_EQ(pane.configurationText(), "hostname core1\nRouter#");
}

TEST_F(PaneAsTerminal, KeysThatTypeNothingStillMoveTheCaret)
{
    // An arrow key yields no character, so it stays with the pane as caret movement.
    pane.selectRange(0, 0);
    QTest::keyClick(&pane, Qt::Key_Right);
    EXPECT_EQ(pane.textCursor().position(), 1);
    EXPECT_TRUE(keys.typedText.isEmpty());
}

// One way for a user to paste. The unnamed namespace keeps this type apart from the PasteCase of
// the clipboard tests.
struct PasteCase {
    const char *name;
    std::function<void(ConfigPane &)> paste;
};

void PrintTo(const PasteCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneAsTerminalPastes : public PaneAsTerminal, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PaneAsTerminalPastes, HandTheClipboardsTextToTheTerminal)
{
    QGuiApplication::clipboard()->setText("interface Vlan1\r\n shutdown\n");
    // On platforms with a separate selection clipboard the middle button pastes from there, so it
    // needs the same text.
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText("interface Vlan1\r\n shutdown\n", QClipboard::Selection);

    GetParam().paste(pane);

    // The text arrives as a single paste with its CRLF intact, unlike a paste into the editor,
    // which turns line ends into line feeds.
    EXPECT_EQ(keys.pastes, QStringList{"interface Vlan1\r\n shutdown\n"});
    EXPECT_TRUE(keys.typedText.isEmpty());
    EXPECT_EQ(pane.configurationText(), "hostname core1\nRouter#");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PaneAsTerminalPastes,
    ::testing::Values(
        PasteCase{"CtrlV", [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_V, Qt::ControlModifier); }},
        PasteCase{"CtrlShiftV",
                  [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }},
        PasteCase{"ShiftInsert", [](ConfigPane &p) { QTest::keyClick(&p, Qt::Key_Insert, Qt::ShiftModifier); }},
        PasteCase{"MiddleButton", [](ConfigPane &p) { QTest::mouseClick(p.viewport(), Qt::MiddleButton); }},
        PasteCase{"ContextMenu",
                  [](ConfigPane &p) {
                      // Queued before the event is sent, because an open menu can run its own
                      // event loop and hold up the code after it.
                      QTimer::singleShot(0, [] {
                          auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                          ASSERT_NE(menu, nullptr);
                          // Found by object name, so the action has to keep the name
                          // "TerminalPaste".
                          menu->findChild<QAction *>("TerminalPaste")->trigger();
                          // Triggering an action from code does not close the menu; left open, it
                          // could keep sendEvent from returning.
                          menu->close();
                      });
                      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), p.mapToGlobal(QPoint(5, 5)));
                      // In a scroll area mouse events arrive at the viewport, so the event is sent
                      // there and not to the pane.
                      QApplication::sendEvent(p.viewport(), &event);
                      QTest::qWait(50);
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

struct CopyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const CopyCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneAsTerminalCopies : public PaneAsTerminal, public ::testing::WithParamInterface<CopyCase> {};

// Ctrl+C belongs to the terminal, so copying needs chords of its own, and these must not reach the
// terminal as characters.
TEST_P(PaneAsTerminalCopies, TheSelectionAndSendNothing)
{
    // Text left by an earlier test could otherwise pass for the copy.
    QGuiApplication::clipboard()->clear();
    pane.selectRange(0, 8);
    QTest::keyClick(&pane, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hostname");
    EXPECT_TRUE(keys.typedText.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Chords, PaneAsTerminalCopies,
                         ::testing::Values(CopyCase{"CtrlShiftC", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
                                           CopyCase{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaneAsTerminal, TheContextMenuCopiesTheSelection)
{
    QGuiApplication::clipboard()->clear();
    pane.selectRange(0, 8);
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            // A menu text may carry its shortcut after a tab, as in "&Copy\tCtrl+C". Both forms
            // are matched, but no other entry that merely begins with Copy.
            if (action->text().startsWith("&Copy\t") || action->text() == "&Copy")
                action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pane.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane.viewport(), &event);
    QTest::qWait(50);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hostname");
}

TEST_F(PaneAsTerminal, WithoutTerminalKeysThePaneIsAnEditorAgain)
{
    pane.setTerminalKeys(nullptr);
    pane.selectRange(0, 0);
    QTest::keyClicks(&pane, "x");
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    // The test does not set the clipboard, so what Ctrl+V puts after the x is unknown and only the
    // start is compared.
    EXPECT_TRUE(pane.configurationText().startsWith("x"));
    EXPECT_TRUE(keys.typedText.isEmpty());
    EXPECT_TRUE(keys.pastes.isEmpty());
}

// The typed line lives in the preedit area of the last block's layout, which Qt draws with the
// text but keeps out of the document. Reading the text and searching it therefore both miss the
// line.
TEST(PaneInputLine, ShowsAfterTheEndButIsNoPartOfTheText)
{
    ConfigPane pane;
    pane.setConfigurationText("Router#");
    DeviceTextAppender device(pane);
    pane.setInputLine("show secret-word");

    EXPECT_EQ(pane.configurationText(), "Router#");
    EXPECT_EQ(FindText(*pane.document(), "secret-word", 0, false, false), -1);
    EXPECT_EQ(pane.document()->lastBlock().layout()->preeditAreaText(), "show secret-word");

    // The device's text arrives; the line stays after the new end.
    device.append("\nline two\nRouter#");
    // The block that was last before the append is now the first, and it must give up the line, or
    // it would show twice.
    EXPECT_EQ(pane.document()->firstBlock().layout()->preeditAreaText(), "");
    EXPECT_EQ(pane.document()->lastBlock().layout()->preeditAreaText(), "show secret-word");
    EXPECT_EQ(pane.configurationText(), "Router#\nline two\nRouter#");

    // An empty text takes the line away.
    pane.setInputLine({});
    EXPECT_EQ(pane.document()->lastBlock().layout()->preeditAreaText(), "");
}

TEST(PaneInputLine, GoesWithTheTextItFollowed)
{
    ConfigPane pane;
    pane.setConfigurationText("a\nb\nRouter#");
    pane.setInputLine("typed");
    pane.setConfigurationText("x");
    // The block that carried the line went with the old text, so clearing must cope with that and
    // leave the new text alone.
    pane.setInputLine({});
    EXPECT_EQ(pane.document()->lastBlock().layout()->preeditAreaText(), "");
    EXPECT_EQ(pane.configurationText(), "x");
}

} // namespace
