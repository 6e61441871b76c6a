#pragma once

#include <QString>

// The characters the terminals' key handling treats specially.
namespace TypedKey {
constexpr char16_t Enter = 13;
constexpr char16_t Backspace = 8;
constexpr char16_t Space = 32;
}  // namespace TypedKey

// Drops the last character of a pending line; a character outside the BMP
// (two UTF-16 units) goes whole, as the pane removes it whole.
inline void DropLastCharacter(QString &line)
{
    if (!line.isEmpty())
        line.chop(line.back().isLowSurrogate() && line.size() > 1 ? 2 : 1);
}
