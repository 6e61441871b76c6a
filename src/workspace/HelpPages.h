#pragma once

#include <QString>
#include <QUrl>

// The manual beside the executable, and the two web pages of the Help menu,
// whose addresses are settings ("Help/SupportPage", "Help/HomePage").
QString ManualPath(const QString &programFolder);
QUrl SupportPageUrl();
QUrl HomePageUrl();
