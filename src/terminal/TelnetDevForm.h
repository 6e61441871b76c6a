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

    // Starts connecting to the typed target; once connected the dialog
    // closes. A refused target shows "Input ip error or null!" and why, a
    // failed connect the system's description through the application's
    // error display; either failure leaves the dialog open. Ok waits while a
    // connect is under way.
    void TelnetOkClick();
    // Empties the address and closes the dialog, stopping a connect under
    // way; a connection made stays open.
    void TelnetCancelClick();
    // A connect started by Ok is under way.
    bool Connecting() const { return terminal_.isConnecting(); }
    // Closing the dialog stops a connect under way.
    void reject() override;

    QLineEdit *TelnetIpIpt;
    QPushButton *TelnetOk;
    QPushButton *TelnetCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TelnetIpIptReturnPressed();
    void connectEnded(bool connected);

    ClearOnFocusEntry *clearOnEntry_;
    TelnetTerminal terminal_;
};
