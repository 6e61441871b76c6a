#pragma once

#include <QApplication>

// The application object with its error display: an error that escapes an
// event handler is shown with its own message and the program goes on.
class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the error in flight as the error display does: its message, or an
// empty one for an error that carries none. Call from a catch block.
void ShowCurrentError();
