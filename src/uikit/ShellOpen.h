#pragma once

#include <QUrl>

#include <functional>

// Asks the desktop to open a file or web address with its default handler;
// false when it could not. Tests replace the handler.
bool ShellOpen(const QUrl &url);

using ShellOpenHandler = std::function<bool(const QUrl &)>;
// An empty handler restores the desktop's.
void SetShellOpenHandler(ShellOpenHandler handler);
