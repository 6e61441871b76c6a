#pragma once

#include <QColor>

#include <cstdint>

// Colour values of the rules: red in the lowest byte, green, blue; a high byte
// 0xFF names a system colour by its low byte (8 is the window text).
QColor ColorFromValue(int32_t value);
int32_t ValueFromColor(const QColor &color);
