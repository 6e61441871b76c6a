#include "terminal/PasswordPrompt.h"

bool EndsLikePasswordPrompt(const QString &line)
{
    const QString asked = line.trimmed().toLower();
    // "[sudo] password for admin:" asks as surely as "Password:".
    return asked.contains(QLatin1String("passphrase")) || asked.endsWith(QLatin1String("pin:"))
           || (asked.endsWith(u':') && asked.contains(QLatin1String("password")));
}
