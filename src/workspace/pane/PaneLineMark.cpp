#include "workspace/pane/PaneLineMark.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QTextBlock>

void MarkLine(QPlainTextEdit &pane, int lineIndex, const QColor &background)
{
    const QTextBlock line = pane.document()->findBlockByNumber(lineIndex);
    if (!line.isValid())
        return;
    QTextEdit::ExtraSelection text;
    text.format.setBackground(background);
    text.format.setProperty(QTextFormat::FullWidthSelection, true);
    text.cursor = QTextCursor(line);
    text.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // The pane widens a selection to its edge only on display lines that the
    // selection runs past, so the line's last one is marked by a caret there.
    QTextEdit::ExtraSelection lastDisplayLine = text;
    lastDisplayLine.cursor.clearSelection();
    pane.setExtraSelections({text, lastDisplayLine});
}

void DropLineMark(QPlainTextEdit &pane)
{
    if (!pane.extraSelections().isEmpty())
        pane.setExtraSelections({});
}
