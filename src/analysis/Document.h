#pragma once

#include <QString>

#include <cstdint>

// The text the analysis reads and formats. Positions count one per character
// (UTF-16 unit) and one per line break from 0, so line i starts at the sum of
// (length + 1) over the lines before it.
class Document {
public:
    virtual ~Document() = default;

    virtual int lineCount() const = 0;
    virtual QString line(int index) const = 0;
    virtual bool isEmpty() const = 0;

    // Selects [start, start + length) and leaves the selection there; adds bold
    // to the range when `bold`, sets its text colour when `color` is not 0.
    virtual void highlight(int start, int length, bool bold, int32_t color) = 0;
};
