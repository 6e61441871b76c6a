/*
 * Supplies the manual's path, the message for a manual that did not open, and the help pages'
 * addresses. The addresses are read from the settings at each call, with a built-in fallback for a
 * missing key.
 */
#include "workspace/HelpPages.h"

#include <QSettings>

namespace {

// Placeholders on a reserved domain until a site is set in the settings.
const QString DefaultSupportPage = QStringLiteral("https://tessaly.example/support");
const QString DefaultHomePage = QStringLiteral("https://tessaly.example/");

QUrl Setting(const QString &key, const QString &fallback)
{
    QSettings settings(QStringLiteral("Tessaly"), QStringLiteral("Tessaly"));
    // The fallback applies only when the key is absent; a key stored with an empty value gives an
    // empty address.
    return QUrl(settings.value(key, fallback).toString());
}

} // namespace

QString ManualPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/Tessaly_Manual.html");
}

QString ManualNotOpenedMessage(const QString &manualPath)
{
    // Both values go into one arg call, so a path that itself contains "%2" is not filled in a
    // second time.
    return QStringLiteral("Help file error or not exists.\n\n"
                          "No web browser could be started for the manual %1. Open %2 in a web browser, "
                          "or install xdg-utils and a browser (apt-get install xdg-utils firefox-esr).")
        .arg(manualPath, QUrl::fromLocalFile(manualPath).toString(QUrl::FullyEncoded));
}

QUrl SupportPageUrl()
{
    return Setting(QStringLiteral("Help/SupportPage"), DefaultSupportPage);
}

QUrl HomePageUrl()
{
    return Setting(QStringLiteral("Help/HomePage"), DefaultHomePage);
}
