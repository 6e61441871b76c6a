#pragma once

#include <QString>
#include <QUrl>

// The manual beside the executable, and the two web pages of the Help menu,
// whose addresses are settings ("Help/SupportPage", "Help/HomePage").
QString ManualPath(const QString &programFolder);
// The message when the manual is there but no browser opened it: where it is
// and how to open it.
QString ManualNotOpenedMessage(const QString &manualPath);
QUrl SupportPageUrl();
QUrl HomePageUrl();
