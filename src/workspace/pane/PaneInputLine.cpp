/*
 * Shows text behind the end of a document by handing it to the last block's layout as preedit
 * text, which leaves the content itself unchanged. A new text and a change of the contents both
 * lead to place, which takes the text from the block that held it before giving it to the present
 * last block.
 */
#include "workspace/pane/PaneInputLine.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

PaneInputLine::PaneInputLine(QTextDocument &document)
    : document_(document),
      edits_(QObject::connect(&document, &QTextDocument::contentsChange, [this] {
          if (!text_.isEmpty() || shownIn_ >= 0)
              place();
      }))
{
}

PaneInputLine::~PaneInputLine()
{
    QObject::disconnect(edits_);
}

void PaneInputLine::show(const QString &text)
{
    if (text == text_ && (text.isEmpty() || shownIn_ == document_.lastBlock().blockNumber()))
        return;
    text_ = text;
    place();
}

void PaneInputLine::place()
{
    const QTextBlock end = document_.lastBlock();
    // A block's layout keeps what it was given across edits; the old end must let go of it.
    if (const QTextBlock old = document_.findBlockByNumber(shownIn_); old.isValid() && old != end && old.layout()) {
        old.layout()->setPreeditArea(-1, QString());
        document_.markContentsDirty(old.position(), old.length());
    }
    shownIn_ = -1;
    if (!end.isValid() || !end.layout())
        return;
    // The length counts the block's separator, so length - 1 is the spot right after the last
    // character. Position -1 with an empty text removes the preedit.
    end.layout()->setPreeditArea(text_.isEmpty() ? -1 : end.length() - 1, text_);
    document_.markContentsDirty(end.position(), end.length());
    if (!text_.isEmpty())
        shownIn_ = end.blockNumber();
}
