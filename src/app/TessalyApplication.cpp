/*
 * Catches exceptions at event delivery, so that one thrown by a handler is shown as an error
 * instead of unwinding through Qt's event loop.
 */
#include "app/TessalyApplication.h"

#include "uikit/Messages.h"

#include <exception>

TessalyApplication::TessalyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tessaly"));
    setApplicationVersion(QStringLiteral("1.0.0"));
}

bool TessalyApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        // The event counts as not handled.
        return false;
    }
}

void ShowCurrentError()
{
    try {
        // Rethrows the exception being handled to learn its type; with none in flight this would
        // end the program.
        throw;
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorMessage(QString());
    }
}
