/*
 * Adds device output at the end of the pane's text. It writes through a cursor of its own, so the
 * user's selection is not replaced. append remembers a final "\r" for the next block, and the
 * contentsChange connection forgets it when anything else edits the document.
 */
#include "workspace/pane/DeviceTextAppender.h"

#include "analysis/TextFile.h"
#include "workspace/pane/ConfigPane.h"
#include "workspace/pane/PaneLineMark.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace {

// Device output is no edit of the user's to undo; pausing undo clears the history.
class UndoPause {
public:
    explicit UndoPause(QTextDocument &document) : document_(document), wasEnabled_(document.isUndoRedoEnabled())
    {
        document_.setUndoRedoEnabled(false);
    }
    ~UndoPause() { document_.setUndoRedoEnabled(wasEnabled_); }
    UndoPause(const UndoPause &) = delete;
    UndoPause &operator=(const UndoPause &) = delete;

private:
    QTextDocument &document_;
    bool wasEnabled_;
};

} // namespace

DeviceTextAppender::DeviceTextAppender(ConfigPane &pane)
    : pane_(pane),
      end_(pane.document()),
      otherEdits_(QObject::connect(pane.document(), &QTextDocument::contentsChange, [this] {
          if (!appending_)
              endsInCrLineBreak_ = false;
      }))
{
}

DeviceTextAppender::~DeviceTextAppender()
{
    // The slot captures this, so it must not outlive the appender.
    QObject::disconnect(otherEdits_);
}

void DeviceTextAppender::append(const QString &block)
{
    pane_.highlights().clear();
    DropLineMark(pane_);
    // "a\r" followed by "\nb" adds only "b" the second time, so the pair makes one break. An empty
    // block leaves the flag alone.
    const QString text = endsInCrLineBreak_ && block.startsWith(u'\n') ? block.mid(1) : block;
    if (!block.isEmpty())
        endsInCrLineBreak_ = false;
    if (!text.isEmpty()) {
        const UndoPause undoPause(*pane_.document());
        appending_ = true;
        end_.movePosition(QTextCursor::End);
        end_.insertText(NormalizeLineEnds(text), QTextCharFormat());
        appending_ = false;
        endsInCrLineBreak_ = text.endsWith(u'\r');
    }
    pane_.moveCaretToEnd();
}
