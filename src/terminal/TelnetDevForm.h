#pragma once

#include "terminal/TelnetTerminal.h"

#include <QDialog>

class ClearOnFocusEntry;
class ConfigPane;
class QLineEdit;
class QPushButton;

// "Telnet to a device": takes a device's address or host name, with ":PORT"
// for a port other than 23 (a console server's line), and connects the pane's
// Telnet terminal to it. Owns the terminal, so there is one interactive
// Telnet connection at most.
class TTelnetDevForm : public QDialog {
    Q_OBJECT
public:
    explicit TTelnetDevForm(ConfigPane &pane, QWidget *parent = nullptr);

    TelnetTerminal &Terminal() { return terminal_; }

    // Connects to the typed target and closes the dialog; a refused target
    // shows "Input ip error or null!" and why, a failed connect throws NetworkError. Either
    // failure leaves the dialog open.
    void TelnetOkClick();
    // Empties the address and closes the dialog; a connection stays open.
    void TelnetCancelClick();

    QLineEdit *TelnetIpIpt;
    QPushButton *TelnetOk;
    QPushButton *TelnetCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TelnetIpIptReturnPressed();

    ClearOnFocusEntry *clearOnEntry_;
    TelnetTerminal terminal_;
};
