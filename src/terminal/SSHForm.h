#pragma once

#include "terminal/SshTerminal.h"

#include <QDialog>

class ClearOnFocusEntry;
class ConfigPane;
class QLineEdit;
class QPushButton;

// "Open a SSH connection": takes a device's address or host name (with
// ":PORT" for a port other than 22), a user name and a password and connects
// the pane's SSH terminal. Owns the terminal, so there
// is one interactive SSH connection at most.
class TSSHForm : public QDialog {
    Q_OBJECT
public:
    // Host keys are kept in the file "known_hosts" of `programFolder`.
    TSSHForm(ConfigPane &pane, const QString &programFolder, QWidget *parent = nullptr);

    SshTerminal &Terminal() { return terminal_; }

    // Checks the fields and starts the connect; once it is made the dialog
    // closes, leaving the caret at the pane's end and the focus in the pane.
    // Every failure shows its message and leaves the dialog open with its
    // fields as they were. Ok waits while a connect is under way.
    void SshOkClick();
    // Empties the fields and closes the dialog, stopping a connect under
    // way; a connection made stays open.
    void SshCancelClick();
    // A connect started by Ok is under way.
    bool Connecting() const { return terminal_.isConnecting(); }
    // Closing the dialog stops a connect under way.
    void reject() override;

    QLineEdit *SshIpIpt;
    QLineEdit *UserNameIpt;
    QLineEdit *PwdIpt;
    QPushButton *SshOk;
    QPushButton *SshCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PwdIptReturnPressed();
    void connectEnded(bool connected);

    ConfigPane &pane_;
    ClearOnFocusEntry *clearOnEntry_;
    SshTerminal terminal_;
};
