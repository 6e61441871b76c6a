#include "workspace/HelpPages.h"

#include <QSettings>

namespace {

// Placeholders on a reserved domain until a site is set in the settings.
const QString DefaultSupportPage = QStringLiteral("https://tessaly.example/support");
const QString DefaultHomePage = QStringLiteral("https://tessaly.example/");

QUrl Setting(const QString &key, const QString &fallback)
{
    QSettings settings(QStringLiteral("Tessaly"), QStringLiteral("Tessaly"));
    return QUrl(settings.value(key, fallback).toString());
}

} // namespace

QString ManualPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/Tessaly_Manual.html");
}

QUrl SupportPageUrl()
{
    return Setting(QStringLiteral("Help/SupportPage"), DefaultSupportPage);
}

QUrl HomePageUrl()
{
    return Setting(QStringLiteral("Help/HomePage"), DefaultHomePage);
}
