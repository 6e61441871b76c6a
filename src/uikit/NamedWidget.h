#pragma once

#include <QLatin1String>

#include <utility>

// A new widget with the object name its dialog's code and tests know it by.
template <typename Widget, typename... Args>
Widget *NamedWidget(const char *objectName, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(objectName));
    return widget;
}
