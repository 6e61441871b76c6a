#pragma once

#include <QListWidget>
#include <QStringList>
#include <QWidget>

#include <stdexcept>
#include <string>

// A control of a window by its object name; a missing one fails the test.
template <typename Control>
Control &Find(const QWidget &window, const char *objectName)
{
    auto *control = window.findChild<Control *>(QLatin1String(objectName));
    if (!control)
        throw std::logic_error(std::string("no control named ") + objectName);
    return *control;
}

inline QStringList Entries(const QListWidget &list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}
