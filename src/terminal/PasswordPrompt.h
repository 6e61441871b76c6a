#pragma once

#include <QString>

// Whether a line the device sent asks for a secret ("Password:", "[sudo]
// password for admin:", "Enter passphrase for key", "PIN:", in any case), so
// what is typed next must never show.
bool EndsLikePasswordPrompt(const QString &line);
