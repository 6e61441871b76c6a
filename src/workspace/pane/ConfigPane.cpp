#include "workspace/pane/ConfigPane.h"

#include "analysis/TextFile.h"
#include "workspace/pane/PaneLineMark.h"
#include "workspace/pane/TypedCharacters.h"

#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <exception>

namespace {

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

ConfigPane::ConfigPane(QWidget *parent) : QPlainTextEdit(parent), highlights_(*this)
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
    DropLineMark(*this);
    setPlainText(NormalizeLineEnds(text));
}

QString ConfigPane::configurationText() const
{
    return WithLineFeeds(document()->toRawText());
}

void ConfigPane::clearConfiguration()
{
    setConfigurationText(QString());
}

void ConfigPane::selectRange(int start, int length)
{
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
    bar->setValue(bar->value() + lines);
}

void ConfigPane::moveCaretToEnd()
{
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
}

void ConfigPane::addTypedCharacterHandler(TypedCharacterHandler handler)
{
    typedCharacterHandlers_.push_back(std::move(handler));
}

void ConfigPane::keyPressEvent(QKeyEvent *event)
{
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
