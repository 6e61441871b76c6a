/*
 * Passes an address to the handler when one is set, otherwise to the desktop, and returns that
 * one's verdict.
 */
#include "uikit/ShellOpen.h"

#include <QDesktopServices>

namespace {

ShellOpenHandler &Handler()
{
    static ShellOpenHandler handler;
    return handler;
}

} // namespace

bool ShellOpen(const QUrl &url)
{
    if (Handler())
        return Handler()(url);
    return QDesktopServices::openUrl(url);
}

void SetShellOpenHandler(ShellOpenHandler handler)
{
    Handler() = std::move(handler);
}
