#pragma once

#include <QList>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QSize;
class QWidget;

// The record and search dialogs' frame and push buttons, alike in all of them.
inline constexpr int DialogMargin = 8;

// A 75 by 25 push button with the object name its dialog's code and tests know it by.
QPushButton *DialogButton(const char *objectName, const QString &caption);

// The buttons side by side, centred under the dialog's content.
QHBoxLayout *ButtonRow(const QList<QPushButton *> &buttons);

// The window opens at `size` and may grow from there, its lists with it.
void SetInitialSize(QWidget &window, const QSize &size);
