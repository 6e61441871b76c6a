#include "uikit/ColorValue.h"

#include <QApplication>
#include <QPalette>

QColor ColorFromValue(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    if ((bits >> 24) == 0xFF)
        return QApplication::palette().color(QPalette::WindowText);
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

int32_t ValueFromColor(const QColor &color)
{
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8
                                | static_cast<uint32_t>(color.blue()) << 16);
}
