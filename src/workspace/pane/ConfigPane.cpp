#include "workspace/pane/ConfigPane.h"

#include "analysis/TextFile.h"
#include "uikit/ColorValue.h"
#include "workspace/pane/TypedCharacters.h"

#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <exception>

namespace {

// Undo off for changes that are not the user's editing; restores the earlier state.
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

QString PlainTextOf(const QMimeData &source)
{
    if (source.hasText())
        return source.text();
    return QTextDocumentFragment::fromHtml(source.html()).toPlainText();
}

QString WithLineFeeds(QString text)
{
    return text.replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

ConfigPane::ConfigPane(QWidget *parent)
    : QPlainTextEdit(parent), formattingCursor_(document()), appendCursor_(document())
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

int ConfigPane::lineCount() const
{
    // An empty document has one empty block but no lines to analyse.
    return isEmpty() ? 0 : document()->blockCount();
}

QString ConfigPane::line(int index) const
{
    return document()->findBlockByNumber(index).text();
}

bool ConfigPane::isEmpty() const
{
    return document()->isEmpty();
}

void ConfigPane::highlight(int start, int length, bool bold, int32_t color)
{
    openFormattingBatch();
    lastHighlightStart_ = start;
    lastHighlightLength_ = length;
    if (!bold && color == 0)
        return;
    QTextCharFormat added;
    if (bold)
        added.setFontWeight(QFont::Bold);
    if (color != 0)
        added.setForeground(ColorFromValue(color));
    formattingCursor_.setPosition(clampedPosition(start));
    formattingCursor_.setPosition(clampedPosition(start + length), QTextCursor::KeepAnchor);
    formattingCursor_.mergeCharFormat(added);
    hasFormatting_ = true;
}

void ConfigPane::openFormattingBatch()
{
    if (formattingBatchOpen_)
        return;
    formattingBatchOpen_ = true;
    undoEnabledBeforeFormatting_ = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    formattingCursor_.beginEditBlock();
    QMetaObject::invokeMethod(this, &ConfigPane::finishFormatting, Qt::QueuedConnection);
}

void ConfigPane::finishFormatting()
{
    if (!formattingBatchOpen_)
        return;
    formattingBatchOpen_ = false;
    formattingCursor_.endEditBlock();
    document()->setUndoRedoEnabled(undoEnabledBeforeFormatting_);
    setTextCursor(rangeCursor(lastHighlightStart_, lastHighlightLength_));
}

void ConfigPane::setConfigurationText(const QString &text)
{
    finishFormatting();
    dropLineMark();
    // setPlainText gives the new text the caret's character format: make it plain.
    QTextCursor plainCaret(document());
    plainCaret.setCharFormat(QTextCharFormat());
    setTextCursor(plainCaret);
    setPlainText(NormalizeLineEnds(text));
    hasFormatting_ = false;
    characterCountAfterCr_ = -1;
}

QString ConfigPane::configurationText() const
{
    return WithLineFeeds(document()->toRawText());
}

void ConfigPane::clearConfiguration()
{
    setConfigurationText(QString());
}

void ConfigPane::appendDeviceText(const QString &text)
{
    finishFormatting();
    dropFormatting();
    dropLineMark();
    const bool completesCrLf = characterCountAfterCr_ == document()->characterCount() && text.startsWith(u'\n');
    const QString block = completesCrLf ? text.mid(1) : text;
    if (!text.isEmpty())
        characterCountAfterCr_ = -1;
    if (!block.isEmpty()) {
        const UndoPause undoPause(*document());
        appendCursor_.movePosition(QTextCursor::End);
        appendCursor_.insertText(NormalizeLineEnds(block), QTextCharFormat());
        if (block.endsWith(u'\r'))
            characterCountAfterCr_ = document()->characterCount();
    }
    moveCaretToEnd();
}

void ConfigPane::dropFormatting()
{
    if (!hasFormatting_)
        return;
    const UndoPause undoPause(*document());
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    hasFormatting_ = false;
}

void ConfigPane::selectRange(int start, int length)
{
    finishFormatting();
    setTextCursor(rangeCursor(start, length));
}

int ConfigPane::caretLine()
{
    finishFormatting();
    return textCursor().blockNumber();
}

void ConfigPane::scrollByLines(int lines)
{
    finishFormatting();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

void ConfigPane::moveCaretToEnd()
{
    finishFormatting();
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
}

int ConfigPane::findText(const QString &text, int from, bool matchCase, bool wholeWord) const
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor hit = document()->find(text, std::max(from, 0), flags);
    return hit.isNull() ? -1 : hit.selectionStart();
}

void ConfigPane::markLine(int lineIndex, const QColor &background)
{
    finishFormatting();
    const QTextBlock block = document()->findBlockByNumber(lineIndex);
    if (!block.isValid())
        return;
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(block);
    mark.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    mark.format.setBackground(background);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    setExtraSelections({mark});
}

void ConfigPane::dropLineMark()
{
    if (!extraSelections().isEmpty())
        setExtraSelections({});
}

void ConfigPane::addTypedCharacterHandler(TypedCharacterHandler handler)
{
    typedCharacterHandlers_.push_back(std::move(handler));
}

void ConfigPane::keyPressEvent(QKeyEvent *event)
{
    finishFormatting();
    notifyTypedCharacters(*event);
    QPlainTextEdit::keyPressEvent(event);
}

void ConfigPane::notifyTypedCharacters(const QKeyEvent &event)
{
    for (const QChar typed : TypedCharacters(event)) {
        // By index and by copy: a handler may add another while it runs.
        for (size_t i = 0; i < typedCharacterHandlers_.size(); ++i) {
            const TypedCharacterHandler handler = typedCharacterHandlers_[i];
            try {
                handler(typed);
            } catch (const std::exception &) {
                // Each terminal deals with its own failures; the next one still gets the key.
            }
        }
    }
}

bool ConfigPane::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml();
}

void ConfigPane::insertFromMimeData(const QMimeData *source)
{
    finishFormatting();
    const QString text = PlainTextOf(*source);
    if (text.isEmpty())
        return;
    QTextCursor caret = textCursor();
    caret.insertText(NormalizeLineEnds(text));
    setTextCursor(caret);
    ensureCursorVisible();
}

QMimeData *ConfigPane::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(WithLineFeeds(textCursor().selectedText()));
    return data;
}

QTextCursor ConfigPane::rangeCursor(int start, int length) const
{
    QTextCursor range(document());
    range.setPosition(clampedPosition(start));
    range.setPosition(clampedPosition(start + length), QTextCursor::KeepAnchor);
    return range;
}

int ConfigPane::clampedPosition(int position) const
{
    return std::clamp(position, 0, document()->characterCount() - 1);
}
