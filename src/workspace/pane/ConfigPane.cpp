/*
 * Holds the working text as a plain text editor that can also act as a terminal screen.
 * terminalKeys_ selects the mode: when it is null, input goes to QPlainTextEdit; when it is set,
 * typed characters and pastes go to that object, and the typed line appears only through the input
 * line and a caret painted by hand. The pane stores the pointer without owning it, so it has to be
 * cleared with setTerminalKeys(nullptr) before the object goes away. Text entering the document
 * passes through NormalizeLineEnds, and text leaving it through WithLineFeeds, so both sides see
 * "\n" breaks.
 */
#include "workspace/pane/ConfigPane.h"

#include "analysis/TextFile.h"
#include "workspace/pane/PaneLineMark.h"
#include "workspace/pane/PaneTerminalKeys.h"
#include "workspace/pane/TypedCharacters.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace {

QString PlainTextOf(const QMimeData &source)
{
    if (source.hasText())
        return source.text();
    return QTextDocumentFragment::fromHtml(source.html()).toPlainText();
}

QString WithLineFeeds(QString text)
{
    // QTextDocument separates blocks with U+2029. One character replaces one, so positions in the
    // result match those in the document.
    return text.replace(QChar::ParagraphSeparator, u'\n');
}

bool IsKey(const QKeyEvent &event, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is ignored so that Insert on the keypad works too; the other modifiers must
    // match exactly, so Ctrl+Alt+V is no paste.
    return event.key() == key && (event.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

// Ctrl+C belongs to the device, so copying takes the terminal programs' chords.
bool IsTerminalCopy(const QKeyEvent &event)
{
    return IsKey(event, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier)
           || IsKey(event, Qt::Key_Insert, Qt::ControlModifier);
}

bool IsTerminalPaste(const QKeyEvent &event)
{
    return IsKey(event, Qt::Key_V, Qt::ControlModifier) || IsKey(event, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier)
           || IsKey(event, Qt::Key_Insert, Qt::ShiftModifier);
}

} // namespace

ConfigPane::ConfigPane(QWidget *parent)
    : QPlainTextEdit(parent), highlights_(*this), inputLine_(*document())
{
    // Engineers read configurations in columns.
    QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Word-boundary wrapping lays out a long line without blanks (device output,
    // a binary file) in quadratic time; wrapping anywhere keeps it linear.
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ConfigPane::setConfigurationText(const QString &text)
{
    // Listeners run before the change and can still read the old text.
    emit replacingText();
    DropLineMark(*this);
    setPlainText(NormalizeLineEnds(text));
}

QString ConfigPane::configurationText() const
{
    // toPlainText would turn non-breaking spaces into ordinary ones; the raw text keeps them.
    return WithLineFeeds(document()->toRawText());
}

void ConfigPane::clearConfiguration()
{
    setConfigurationText(QString());
}

void ConfigPane::selectRange(int start, int length)
{
    // characterCount includes the closing block separator, so "abc" gives 4 and end is 3.
    // selectRange(1, 10) is then cut to positions 1 to 3 instead of being refused by setPosition.
    const int end = document()->characterCount() - 1;
    QTextCursor range(document());
    range.setPosition(std::clamp(start, 0, end));
    range.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(range);
}

int ConfigPane::caretLine() const
{
    return textCursor().blockNumber();
}

void ConfigPane::scrollByLines(int lines)
{
    QScrollBar *bar = verticalScrollBar();
    // QPlainTextEdit's vertical bar counts lines, not pixels, and setValue keeps the result within
    // its range.
    bar->setValue(bar->value() + lines);
}

void ConfigPane::moveCaretToEnd()
{
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
}

void ConfigPane::setTerminalKeys(PaneTerminalKeys *keys)
{
    // Saved only on the change from editor to terminal. A second non-null call would otherwise
    // store the 0 set below, and the editor would come back without a caret.
    if (keys && !terminalKeys_)
        editorCursorWidth_ = cursorWidth();
    terminalKeys_ = keys;
    // setReadOnly resets the interaction flags, so it has to come before the call that adds
    // keyboard selection.
    setReadOnly(keys != nullptr);
    if (keys) {
        // The caret a terminal shows is after the line being typed, drawn by paintInputCaret.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setCursorWidth(0);
    } else {
        setCursorWidth(editorCursorWidth_);
    }
    viewport()->update();
}

void ConfigPane::keyPressEvent(QKeyEvent *event)
{
    if (terminalKeys_ && takeTerminalKey(*event))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

bool ConfigPane::takeTerminalKey(const QKeyEvent &event)
{
    if (IsTerminalCopy(event)) {
        copy();
        return true;
    }
    if (IsTerminalPaste(event)) {
        pasteToTerminal(false);
        return true;
    }
    const QString typed = TypedCharacters(event);
    // Keys that type nothing move the caret and the selection as in any text.
    if (typed.isEmpty())
        return false;
    for (const QChar character : typed)
        terminalKeys_->typed(character);
    ensureCursorVisible();
    return true;
}

void ConfigPane::pasteToTerminal(bool fromSelection)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms without a separate mouse selection fall back to the clipboard for the middle
    // button.
    const QClipboard::Mode mode =
        fromSelection && clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
    const QMimeData *offer = clipboard->mimeData(mode);
    if (!offer || !canInsertFromMimeData(offer))
        return;
    if (const QString text = PlainTextOf(*offer); !text.isEmpty())
        terminalKeys_->pasted(text);
}

void ConfigPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (terminalKeys_ && event->button() == Qt::MiddleButton) {
        pasteToTerminal(true);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void ConfigPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    // popup returns at once, so the menu must delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (terminalKeys_) {
        // The read-only menu has no Paste; here it sends.
        const QMimeData *offer = QGuiApplication::clipboard()->mimeData();
        QAction *paste = new QAction(tr("&Paste"), menu);
        paste->setObjectName(QStringLiteral("TerminalPaste"));
        paste->setEnabled(offer && canInsertFromMimeData(offer));
        connect(paste, &QAction::triggered, this, [this] { pasteToTerminal(false); });
        const QList<QAction *> actions = menu->actions();
        menu->insertAction(actions.size() > 1 ? actions.at(1) : nullptr, paste);
    }
    menu->popup(event->globalPos());
}

bool ConfigPane::focusNextPrevChild(bool next)
{
    // Tab is a character for the device, not a way out of the pane.
    if (terminalKeys_)
        return false;
    return QPlainTextEdit::focusNextPrevChild(next);
}

void ConfigPane::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (terminalKeys_ && hasFocus())
        paintInputCaret();
}

void ConfigPane::paintInputCaret()
{
    const QTextBlock end = document()->lastBlock();
    QTextLayout *layout = end.layout();
    if (!layout)
        return;
    // A block's length counts its separator: for "R1#" it is 4, so the caret goes to 3. With a
    // preedit text of four characters at 3 it goes to 3 + 4 = 7, after the typed line.
    const int position = layout->preeditAreaText().isEmpty()
                             ? end.length() - 1
                             : layout->preeditAreaPosition() + static_cast<int>(layout->preeditAreaText().size());
    QPainter painter(viewport());
    layout->drawCursor(&painter, blockBoundingGeometry(end).translated(contentOffset()).topLeft(), position,
                       std::max(editorCursorWidth_, 1));
}

bool ConfigPane::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void ConfigPane::insertFromMimeData(const QMimeData *source)
{
    const QString text = PlainTextOf(*source);
    if (text.isEmpty())
        return;
    QTextCursor caret = textCursor();
    caret.insertText(NormalizeLineEnds(text));
    // textCursor() returns a copy, so the moved caret has to be set back.
    setTextCursor(caret);
    ensureCursorVisible();
}

QMimeData *ConfigPane::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    // Only text is offered, so the display formatting stays out of the clipboard.
    data->setText(WithLineFeeds(textCursor().selectedText()));
    return data;
}
