/*
 * Feeds text to a ConfigPane through DeviceTextAppender, block by block, and checks the resulting
 * text, caret, highlighting and line mark. Much of it is about a CR at the end of a block: whether
 * an LF that comes later completes that line break or starts another depends on what reached the
 * pane in between.
 */
#include "PaneLook.h"

#include "workspace/pane/DeviceTextAppender.h"
#include "workspace/pane/PaneDocument.h"
#include "workspace/pane/PaneLineMark.h"

#include <QTextCursor>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AppendCase {
    const char *name;
    QString initial;
    std::vector<QString> blocks;
    QString expected;
};

void PrintTo(const AppendCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneAppend : public ::testing::TestWithParam<AppendCase> {};

// In "a\r", "\n", "\n", "b" the first LF completes the CR and the second is a break of its own,
// giving "a\n\nb". An empty block between CR and LF must not end the wait for the LF.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PaneAppend,
    ::testing::Values(
        AppendCase{"FollowsTheOldText", "old line\n", {"Router>"}, "old line\nRouter>"},
        AppendCase{"JoinsWithoutABreak", "Router", {">", "show ver"}, "Router>show ver"},
        AppendCase{"CrLfInsideABlock", "", {"a\r\nb\r\n"}, "a\nb\n"},
        AppendCase{"CrLfSplitAcrossBlocks", "", {"line1\r", "\nline2"}, "line1\nline2"},
        AppendCase{"EmptyBlockBetweenCrAndLf", "", {"a\r", "", "\nb"}, "a\nb"},
        AppendCase{"SecondLfIsANewLine", "", {"a\r", "\n", "\n", "b"}, "a\n\nb"},
        AppendCase{"LfAfterOtherTextIsANewLine", "", {"a\r", "b", "\nc"}, "a\nb\nc"},
        AppendCase{"LoneCr", "", {"a\rb"}, "a\nb"},
        AppendCase{"ControlCharactersUnchanged", "", {"bell\a esc\x1b[0m bs\b nul-free\t"},
                   "bell\a esc\x1b[0m bs\b nul-free\t"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PaneAppend, GivesTheOldTextFollowedByTheNew)
{
    ConfigPane pane;
    DeviceTextAppender output(pane);
    pane.setConfigurationText(GetParam().initial);
    for (const QString &block : GetParam().blocks)
        output.append(block);
    EXPECT_EQ(pane.configurationText(), GetParam().expected);
}

class PaneAppendEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both a highlight (on "hostname", positions 0 to 7) and a mark must exist beforehand, or
        // the test that they disappear would prove nothing.
        pane.setConfigurationText("hostname core1\ninterface Vlan1");
        PaneDocument document(pane);
        document.beginHighlights();
        document.highlight(0, 8, true, 0x0000FF);
        document.endHighlights();
        MarkLine(pane, 1, Qt::cyan);
    }

    // Declared before the appender, which is bound to the pane when it is constructed.
    ConfigPane pane;
    DeviceTextAppender output{pane};
};

TEST_F(PaneAppendEffects, DropsTheHighlightingAndTheMark)
{
    output.append("\n shutdown");
    EXPECT_TRUE(AllPlain(pane));
    EXPECT_TRUE(pane.extraSelections().isEmpty());
}

TEST_F(PaneAppendEffects, LeavesTheCaretAtTheEndWithNoSelection)
{
    // Puts a selection away from the end, so the append has to move the caret and drop the
    // selection.
    pane.selectRange(2, 3);
    output.append("\nRouter#");
    const QTextCursor caret = pane.textCursor();
    // The character count of a QTextDocument includes the final paragraph separator, so the last
    // caret position is one less.
    EXPECT_EQ(caret.position(), pane.document()->characterCount() - 1);
    EXPECT_FALSE(caret.hasSelection());
}

TEST(PaneAppendCr, ReplacingTheTextForgetsAPendingCr)
{
    ConfigPane pane;
    DeviceTextAppender output(pane);
    output.append("a\r");
    // "a\r" is held as "a\n", also two characters, so comparing lengths alone would not reveal the
    // replacement.
    pane.setConfigurationText("xy");  // as long as the text was
    output.append("\nb");
    EXPECT_EQ(pane.configurationText(), "xy\nb");
}

TEST(PaneAppendCr, TypingAfterACrEndsIt)
{
    ConfigPane pane;
    DeviceTextAppender output(pane);
    output.append("a\r");
    pane.moveCaretToEnd();
    pane.insertPlainText("typed");
    // With "typed" in between, this LF no longer belongs to the CR and has to give a second line
    // break.
    output.append("\nb");
    EXPECT_EQ(pane.configurationText(), "a\ntyped\nb");
}

// Each connection has its own appender: another one's output ends a pending CR.
TEST(PaneAppendCr, AnotherConnectionsOutputAfterACrEndsIt)
{
    ConfigPane pane;
    DeviceTextAppender telnet(pane);
    DeviceTextAppender ssh(pane);
    telnet.append("a\r");
    ssh.append("x");
    telnet.append("\nb");
    EXPECT_EQ(pane.configurationText(), "a\nx\nb");
}

} // namespace
