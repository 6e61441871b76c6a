#pragma once

#include <QColor>

#include <cstdint>

// Colour values of the rules: red in the lowest byte, green, blue; a high byte
// 0xFF names a system colour by its low byte, the number of the platform these
// values come from (8 is the window text, 13 the highlight, 15 the button face),
// painted in the palette colour that plays the same part.
QColor ColorFromValue(int32_t value);
int32_t ValueFromColor(const QColor &color);
