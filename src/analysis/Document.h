#pragma once

#include <QString>

#include <cstdint>

// The text the analysis reads and formats. Lines are what the line breaks
// separate: a final line break ends the last line and starts none. Positions
// count one per character (UTF-16 unit) and one per line break from 0, so line
// i starts at the sum of (length + 1) over the lines before it.
class Document {
public:
    virtual ~Document() = default;

    virtual int lineCount() const = 0;
    virtual QString line(int index) const = 0;
    virtual bool isEmpty() const = 0;

    // Highlights come in a batch that the analysis opens before the first and
    // closes after the last, also when it fails, so a document may gather them
    // and show them at once.
    virtual void beginHighlights() {}
    virtual void endHighlights() {}

    // Within a batch: selects [start, start + length), where the selection is
    // left when the batch ends; adds bold to the range when `bold`, sets its
    // text colour when `color` is not 0.
    virtual void highlight(int start, int length, bool bold, int32_t color) = 0;
};
