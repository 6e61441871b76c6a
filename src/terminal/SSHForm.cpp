/*
 * Collects the target, user name and password, checks them in that order and hands them to the SSH
 * terminal it owns. Connect() returns while the attempt may still be running; its outcome comes
 * back through connectEnded(), which enables Ok again and, on success, closes the dialog and moves
 * to the pane. Cancel, Escape and closing the window meet in reject(), which stops a running
 * attempt but leaves an open session alone.
 */
#include "terminal/SSHForm.h"

#include "net/DeviceTarget.h"
#include "terminal/HostKeyQuestion.h"
#include "uikit/ClearOnFocusEntry.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"
#include "workspace/pane/ConfigPane.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *FieldLabel(const QString &text, QLineEdit *field)
{
    auto *label = new QLabel(text);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    label->setFont(font);
    // The buddy ties the label to its field for keyboard shortcuts and accessibility tools.
    label->setBuddy(field);
    return label;
}

// The copies of the credentials do not outlive the connect in memory.
void Wipe(QByteArray &secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

// The three fields must stay declared before clearOnEntry_ in the class: members are initialised
// in declaration order, and the helper is given their pointers.
TSSHForm::TSSHForm(ConfigPane &pane, const QString &programFolder, QWidget *parent)
    : QDialog(parent),
      SshIpIpt(NamedWidget<QLineEdit>("SshIpIpt")),
      UserNameIpt(NamedWidget<QLineEdit>("UserNameIpt")),
      PwdIpt(NamedWidget<QLineEdit>("PwdIpt")),
      SshOk(NamedWidget<QPushButton>("SshOk", QStringLiteral("&Ok"))),
      SshCancel(NamedWidget<QPushButton>("SshCancel", QStringLiteral("&Cancel"))),
      pane_(pane),
      clearOnEntry_(new ClearOnFocusEntry({SshIpIpt, UserNameIpt, PwdIpt}, this)),
      terminal_(pane, KnownHosts::InFolder(programFolder),
                [this](const HostKeyDecision &decision) { return AskToAcceptNewHostKey(this, decision); })
{
    setObjectName(QStringLiteral("SSHForm"));
    setWindowTitle(QStringLiteral("Open a SSH connection"));
    setFixedSize(330, 160);
    // The caption names an address only; names and ports are taken too.
    SshIpIpt->setPlaceholderText(QStringLiteral("address or name[:port]"));
    PwdIpt->setEchoMode(QLineEdit::Password);
    // The style's own mask may be a dot; the dialog has always shown stars.
    PwdIpt->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Enter connects only from the password field with every field filled, so
    // no button may take Enter by default.
    for (QPushButton *button : {SshOk, SshCancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so clearing the
        // default flag alone would not keep Enter away from them.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(SshOk, &QPushButton::clicked, this, &TSSHForm::SshOkClick);
    connect(SshCancel, &QPushButton::clicked, this, &TSSHForm::SshCancelClick);
    connect(PwdIpt, &QLineEdit::returnPressed, this, &TSSHForm::PwdIptReturnPressed);
    // Runs for a success, a failure and a cancelled attempt alike.
    terminal_.onConnectEnded([this](bool connected) { connectEnded(connected); });

    auto *fields = new QFormLayout;
    fields->addRow(FieldLabel(QStringLiteral("Target IP Address : "), SshIpIpt), SshIpIpt);
    fields->addRow(FieldLabel(QStringLiteral("Username : "), UserNameIpt), UserNameIpt);
    fields->addRow(FieldLabel(QStringLiteral("Password : "), PwdIpt), PwdIpt);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(SshOk);
    buttonRow->addWidget(SshCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonRow);
}

void TSSHForm::SshOkClick()
{
    // Disabling the Ok button does not cover this: Enter in the password field calls this method
    // directly, also during a connect.
    if (terminal_.isConnecting())
        return;
    const QByteArray typed = SshIpIpt->text().toUtf8();
    // Holds either the parsed target or the text saying why it was refused, so std::get further
    // down is valid only past this check.
    const auto parsed = ParseDeviceTarget(typed);
    if (const QString *refusal = std::get_if<QString>(&parsed)) {
        ShowMessage(TargetRefusalMessage(QStringLiteral("Input ip null or error!"), typed, *refusal));
        return;
    }
    if (UserNameIpt->text().isEmpty()) {
        ShowMessage(QStringLiteral("Username null or error!"));
        return;
    }
    if (PwdIpt->text().isEmpty()) {
        ShowMessage(QStringLiteral("Password null or error!"));
        return;
    }
    QByteArray user = UserNameIpt->text().toUtf8();
    QByteArray password = PwdIpt->text().toUtf8();
    // The name goes in before the connect, because PaneTerminal copies it when the session reports
    // that it has opened.
    terminal_.setDeviceName(SshIpIpt->text());
    // One connect at a time; Cancel stops it.
    SshOk->setEnabled(false);
    // Ok is disabled before this call because Connect() can fail at once and report through
    // connectEnded(). Disabling it afterwards would leave the button dead with no connect running.
    terminal_.Connect(std::get<TypedTarget>(parsed), user, password);
    Wipe(user);
    Wipe(password);
}

void TSSHForm::connectEnded(bool connected)
{
    // Done for either outcome. After a failure the dialog then stays as it is, so the user can
    // correct a field and try again.
    SshOk->setEnabled(true);
    if (!connected)
        return;
    // The dialog closes first, so that the focus set afterwards goes to the pane and not to a
    // window still behind a dialog.
    accept();
    pane_.moveCaretToEnd();
    pane_.setFocus();
}

void TSSHForm::SshCancelClick()
{
    // Only this way out empties the fields; reject() by itself, as Escape calls it, does not touch
    // them.
    for (QLineEdit *field : {SshIpIpt, UserNameIpt, PwdIpt})
        field->clear();
    reject();
}

void TSSHForm::reject()
{
    // Does nothing when no connect is running. Otherwise connectEnded(false) runs before the
    // dialog closes and enables Ok for the next showing.
    terminal_.CancelConnect();
    QDialog::reject();
}

void TSSHForm::PwdIptReturnPressed()
{
    // With a field empty, Enter is ignored without a message, whereas clicking Ok names the field
    // at fault.
    if (!SshIpIpt->text().isEmpty() && !UserNameIpt->text().isEmpty() && !PwdIpt->text().isEmpty())
        SshOkClick();
}

void TSSHForm::showEvent(QShowEvent *event)
{
    clearOnEntry_->dialogShown();
    // Each showing starts at the address, not in the field last left.
    SshIpIpt->setFocus();
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
