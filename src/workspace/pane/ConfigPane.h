#pragma once

#include "analysis/Document.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QMimeData;

// The configuration pane `MyConf`: the program's one working text, plain text
// whose formatting is for display only. It is also the terminals' screen: they
// see every typed character first and append what the device sends.
//
// Positions count one per UTF-16 unit and one per line break from 0; line i is
// the i-th text block (line breaks separate lines, wrapping does not). Line
// ends are normalised to "\n" before text reaches the document, so a position
// is block.position() + offset, the positions the analysis computes.
//
// Highlighting is batched by itself: the first highlight() opens one edit block
// with undo off, and the batch closes on the next event-loop turn, at the next
// call of any other method of this class, or at finishFormatting(). Callers
// just run the analysis. The selection of the last highlighted range is placed
// when the batch closes; highlighting clears the undo history.
class ConfigPane : public QPlainTextEdit, public Document {
    Q_OBJECT

public:
    using TypedCharacterHandler = std::function<void(QChar)>;

    explicit ConfigPane(QWidget *parent = nullptr);

    // Document
    int lineCount() const override;
    QString line(int index) const override;
    bool isEmpty() const override;
    // Bold accumulates, the later colour wins, colour 0 leaves the colour.
    void highlight(int start, int length, bool bold, int32_t color) override;
    // Closes the running highlight batch now and places its selection.
    void finishFormatting();

    // Replaces the whole text: formatting and line mark dropped, caret at the
    // start, no undo history.
    void setConfigurationText(const QString &text);
    // The whole text with "\n" line breaks.
    QString configurationText() const;
    void clearConfiguration();

    // Device output: the old text followed by `text` unchanged except line ends,
    // highlighting and line mark dropped, caret at the end. Costs in proportion
    // to `text`. A "\r" ending one call and a "\n" starting the next make one
    // line break. Blocks are applied as given: coalescing blocks that arrive
    // close together is the caller's choice.
    void appendDeviceText(const QString &text);

    void selectRange(int start, int length);
    // The text line (block number, 0-based) of the caret, not the wrapped
    // display line: what a user counts as lines of a configuration.
    int caretLine();
    // Scrolls vertically by display lines; negative scrolls up.
    void scrollByLines(int lines);
    void moveCaretToEnd();

    // The first hit at or after `from`, or -1. A whole-word hit has no letter
    // or digit right before or after it.
    int findText(const QString &text, int from, bool matchCase, bool wholeWord) const;

    // One background mark over a whole text line; a new mark replaces it, and
    // it lasts until the text is replaced.
    void markLine(int lineIndex, const QColor &background);

    // Handlers see each typed character, in the order added, before the pane
    // inserts it. One that throws does not keep the others from running.
    void addTypedCharacterHandler(TypedCharacterHandler handler);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QTextCursor rangeCursor(int start, int length) const;
    int clampedPosition(int position) const;
    void openFormattingBatch();
    void dropFormatting();
    void dropLineMark();
    void notifyTypedCharacters(const QKeyEvent &event);

    std::vector<TypedCharacterHandler> typedCharacterHandlers_;
    QTextCursor formattingCursor_;
    bool formattingBatchOpen_ = false;
    bool undoEnabledBeforeFormatting_ = true;
    // Whether any range carries bold or colour, so plain text skips the drop.
    bool hasFormatting_ = false;
    int lastHighlightStart_ = 0;
    int lastHighlightLength_ = 0;
    QTextCursor appendCursor_;
    // The document's character count right after a device block that ended in
    // "\r"; a "\n" starting the next block belongs to that line break.
    int characterCountAfterCr_ = -1;
};
