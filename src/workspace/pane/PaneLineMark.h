#pragma once

class QColor;
class QPlainTextEdit;

// The pane's one line mark: a background over a whole text line out to the
// pane's edge, however the line wraps. A new mark replaces the old one.
void MarkLine(QPlainTextEdit &pane, int lineIndex, const QColor &background);
void DropLineMark(QPlainTextEdit &pane);
