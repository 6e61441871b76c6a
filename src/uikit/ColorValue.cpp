#include "uikit/ColorValue.h"

#include <QApplication>
#include <QPalette>

namespace {

struct PaletteColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour numbers (the index table of the platform these values come
// from) and the palette colour that plays the same part here. Numbers without
// such a part (the desktop, number 25) fall back to the window text.
PaletteColor SystemColor(uint32_t index)
{
    constexpr auto Active = QPalette::Active;
    constexpr auto Inactive = QPalette::Inactive;
    constexpr auto Disabled = QPalette::Disabled;
    switch (index) {
    case 0:  return {Active, QPalette::Button};             // scroll bar
    case 2:  return {Active, QPalette::Highlight};          // active caption
    case 3:  return {Inactive, QPalette::Highlight};        // inactive caption
    case 4:  return {Active, QPalette::Window};             // menu
    case 5:  return {Active, QPalette::Base};               // window
    case 6:  return {Active, QPalette::Shadow};             // window frame
    case 7:  return {Active, QPalette::WindowText};         // menu text
    case 8:  return {Active, QPalette::WindowText};         // window text
    case 9:  return {Active, QPalette::HighlightedText};    // caption text
    case 10: return {Active, QPalette::Button};             // active border
    case 11: return {Inactive, QPalette::Button};           // inactive border
    case 12: return {Active, QPalette::Dark};               // application workspace
    case 13: return {Active, QPalette::Highlight};          // highlight
    case 14: return {Active, QPalette::HighlightedText};    // highlight text
    case 15: return {Active, QPalette::Button};             // button face
    case 16: return {Active, QPalette::Dark};               // button shadow
    case 17: return {Disabled, QPalette::WindowText};       // grey text
    case 18: return {Active, QPalette::ButtonText};         // button text
    case 19: return {Inactive, QPalette::HighlightedText};  // inactive caption text
    case 20: return {Active, QPalette::Light};              // button highlight
    case 21: return {Active, QPalette::Shadow};             // 3D dark shadow
    case 22: return {Active, QPalette::Midlight};           // 3D light
    case 23: return {Active, QPalette::ToolTipText};        // info text
    case 24: return {Active, QPalette::ToolTipBase};        // info background
    case 26: return {Active, QPalette::Link};               // hot-tracked item
    case 27: return {Active, QPalette::Highlight};          // active caption gradient
    case 28: return {Inactive, QPalette::Highlight};        // inactive caption gradient
    case 29: return {Active, QPalette::Highlight};          // menu highlight
    case 30: return {Active, QPalette::Window};             // menu bar
    default: return {Active, QPalette::WindowText};
    }
}

} // namespace

QColor ColorFromValue(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    if ((bits >> 24) == 0xFF) {
        const PaletteColor system = SystemColor(bits & 0xFF);
        return QApplication::palette().color(system.group, system.role);
    }
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

int32_t ValueFromColor(const QColor &color)
{
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8
                                | static_cast<uint32_t>(color.blue()) << 16);
}
