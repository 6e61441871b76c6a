#pragma once

#include "workspace/pane/PaneHighlights.h"
#include "workspace/pane/PaneInputLine.h"

#include <QPlainTextEdit>
#include <QString>

class PaneTerminalKeys;
class QKeyEvent;
class QMimeData;

// The configuration pane `MyConf`: the editor of the program's one working
// text, plain text whose formatting is for display only. While a terminal
// session shows in it, it is that terminal's screen instead: it edits nothing
// itself and hands typing and pastes to the terminal.
//
// Line i of the text is the i-th text block (line breaks separate lines,
// wrapping does not). Line ends are normalised to "\n" before text reaches the
// document, so a position (one per UTF-16 unit and one per line break from 0)
// is block.position() + offset, the positions the analysis computes.
class ConfigPane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConfigPane(QWidget *parent = nullptr);

    // Replaces the whole text: highlighting and line mark dropped, caret at the
    // start, no undo history. Says so first with replacingText.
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

    // Non-null makes the pane a terminal's screen: read-only, every typed
    // character and every paste (Ctrl+V, Ctrl+Shift+V, Shift+Insert, the
    // middle button, the context menu's Paste) goes to `keys`; Ctrl+Shift+C
    // and Ctrl+Insert copy. Null makes it an editor again.
    void setTerminalKeys(PaneTerminalKeys *keys);
    bool isTerminalScreen() const { return terminalKeys_ != nullptr; }
    // The line being typed to a terminal, shown after the end of the text but
    // no part of it; empty shows none.
    void setInputLine(const QString &text) { inputLine_.show(text); }
    const QString &inputLine() const { return inputLine_.text(); }

signals:
    // The whole text is about to be replaced.
    void replacingText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    bool takeTerminalKey(const QKeyEvent &event);
    void pasteToTerminal(bool fromSelection);
    void paintInputCaret();

    PaneHighlights highlights_;
    PaneInputLine inputLine_;
    PaneTerminalKeys *terminalKeys_ = nullptr;
    int editorCursorWidth_ = 1;
};
