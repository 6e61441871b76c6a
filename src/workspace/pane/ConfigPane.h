#pragma once

#include "workspace/pane/PaneHighlights.h"

#include <QPlainTextEdit>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QMimeData;

// The configuration pane `MyConf`: the editor of the program's one working
// text, plain text whose formatting is for display only. Terminals see every
// typed character before the pane inserts it.
//
// Line i of the text is the i-th text block (line breaks separate lines,
// wrapping does not). Line ends are normalised to "\n" before text reaches the
// document, so a position (one per UTF-16 unit and one per line break from 0)
// is block.position() + offset, the positions the analysis computes.
class ConfigPane : public QPlainTextEdit {
    Q_OBJECT

public:
    using TypedCharacterHandler = std::function<void(QChar)>;

    explicit ConfigPane(QWidget *parent = nullptr);

    // Replaces the whole text: highlighting and line mark dropped, caret at the
    // start, no undo history.
    void setConfigurationText(const QString &text);
    // The whole text with "\n" line breaks.
    QString configurationText() const;
    void clearConfiguration();

    // The analysis's bold and colours over the text.
    PaneHighlights &highlights() { return highlights_; }

    void selectRange(int start, int length);
    // The text line (block number, 0-based) of the caret, not the wrapped
    // display line: what a user counts as lines of a configuration.
    int caretLine() const;
    // Scrolls vertically by display lines; negative scrolls up.
    void scrollByLines(int lines);
    void moveCaretToEnd();

    // Handlers see each typed character, in the order added, before the pane
    // inserts it. One that throws does not keep the others from running.
    void addTypedCharacterHandler(TypedCharacterHandler handler);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void notifyTypedCharacters(const QKeyEvent &event);

    PaneHighlights highlights_;
    std::vector<TypedCharacterHandler> typedCharacterHandlers_;
};
