/*
 * Checks that text arriving from a device in blocks is added to the end of the pane with its line
 * ends turned into line feeds. A CR at the end of one block and an LF at the start of the next
 * make a single break, so the pane has to remember the CR between calls. Replacing the text or
 * typing ends that memory. Appending also clears highlighting, line mark and selection.
 */
#include "PaneLook.h"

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

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const AppendCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneAppend : public ::testing::TestWithParam<AppendCase> {};

// In SecondLfIsANewLine the first "\n" completes the CR of "a\r" and adds nothing, and the second
// adds the empty line, giving "a\n\nb". An empty block in between does not end the wait for the
// LF.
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
    pane.setConfigurationText(GetParam().initial);
    for (const QString &block : GetParam().blocks)
        pane.appendDeviceText(block);
    EXPECT_EQ(pane.configurationText(), GetParam().expected);
}

class PaneAppendEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.setConfigurationText("hostname core1\ninterface Vlan1");
        pane.highlight(0, 8, true, 0x0000FF);
        pane.markLine(1, Qt::cyan);
    }

    ConfigPane pane;
};

TEST_F(PaneAppendEffects, DropsTheHighlightingAndTheMark)
{
    pane.appendDeviceText("\n shutdown");
    EXPECT_TRUE(AllPlain(pane));
    EXPECT_TRUE(pane.extraSelections().isEmpty());
}

TEST_F(PaneAppendEffects, LeavesTheCaretAtTheEndWithNoSelection)
{
    pane.selectRange(2, 3);
    pane.appendDeviceText("\nRouter#");
    const QTextCursor caret = pane.textCursor();
    // characterCount includes the closing paragraph separator, so the last caret position is one
    // less: 38 characters of text here, a count of 39.
    EXPECT_EQ(caret.position(), pane.document()->characterCount() - 1);
    EXPECT_FALSE(caret.hasSelection());
}

TEST(PaneAppendCr, ReplacingTheTextForgetsAPendingCr)
{
    ConfigPane pane;
    pane.appendDeviceText("a\r");
    pane.setConfigurationText("x");
    pane.appendDeviceText("\nb");
    // Had the CR still been pending, the LF would be swallowed and the result would be "xb".
    EXPECT_EQ(pane.configurationText(), "x\nb");
}

TEST(PaneAppendCr, TypingAfterACrEndsIt)
{
    ConfigPane pane;
    pane.appendDeviceText("a\r");
    pane.moveCaretToEnd();
    pane.insertPlainText("typed");
    pane.appendDeviceText("\nb");
    EXPECT_EQ(pane.configurationText(), "a\ntyped\nb");
}

} // namespace
