/*
 * Checks that the pane exchanges only plain text with the clipboard. The paste cases put several
 * formats on offer and look at the text, its look and its line count; the copy test selects
 * highlighted text and inspects what is offered. The clipboard is shared by the whole process, so
 * each test fills it before reading it.
 */
#include "PaneLook.h"

#include "analysis/TextFile.h"
#include "workspace/pane/PaneDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

struct PasteCase {
    const char *name;
    QString plain;     // empty: no text/plain
    QString html;      // empty: no text/html
    QString markdown;  // empty: none; offered first when present
    QString expected;
};

void PrintTo(const PasteCase &c, std::ostream *out)
{
    *out << c.name;
}

class PanePaste : public ::testing::TestWithParam<PasteCase> {};

// Markdown marks stay as typed, so **bold** is not turned into bold text. With HTML alone its text
// is taken, and the table cell ends up on a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Offers, PanePaste,
    ::testing::Values(
        PasteCase{"HtmlWithText", "bold red", "<b style=\"color:red\">bold</b> red", "", "bold red"},
        PasteCase{"HtmlOnly", "", "<p><b>bold</b> <i>red</i></p><table><tr><td>cell</td></tr></table>", "",
                  "bold red\ncell\n"},
        PasteCase{"MarkdownFirst", "**bold**", "", "**bold**", "**bold**"},
        PasteCase{"CrLfText", "a\r\nb\rc", "", "", "a\nb\nc"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PanePaste, InsertsPlainTextOnly)
{
    const PasteCase &c = GetParam();
    // The clipboard takes ownership in setMimeData, so the test must not delete it. Formats are
    // offered in the order they are set, which puts markdown ahead.
    auto *offer = new QMimeData;
    if (!c.markdown.isEmpty())
        offer->setData("text/markdown", c.markdown.toUtf8());
    if (!c.html.isEmpty())
        offer->setHtml(c.html);
    if (!c.plain.isEmpty())
        offer->setText(c.plain);
    QGuiApplication::clipboard()->setMimeData(offer);

    ConfigPane pane;
    pane.paste();

    EXPECT_EQ(pane.configurationText(), c.expected);
    EXPECT_TRUE(AllPlain(pane));
    // Ties the pane's idea of a line to the one SplitTextLines has for the same text.
    EXPECT_EQ(PaneDocument(pane).lineCount(), SplitTextLines(c.expected).size());
}

TEST(PaneCopy, OffersPlainTextOnly)
{
    ConfigPane pane;
    pane.setConfigurationText("hostname core1\ninterface Vlan1");
    PaneDocument document(pane);
    document.beginHighlights();
    document.highlight(0, 8, true, 0x0000FF);
    document.endHighlights();
    // The first line and its break take 15 characters and "interface" 9, so the selection crosses
    // a line end and must come out with a plain line feed.
    pane.selectRange(0, 24);
    pane.copy();

    const QMimeData *offer = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->formats(), QStringList{"text/plain"});
    EXPECT_EQ(offer->text(), "hostname core1\ninterface");
}

} // namespace
