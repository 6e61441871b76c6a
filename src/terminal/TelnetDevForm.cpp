/*
 * Runs the dialog that turns typed text into a Telnet connect. Ok parses the text and hands the
 * target to the terminal, which does not wait for the device; the outcome arrives through the
 * handler set in the constructor, which enables Ok again and closes the dialog on success.
 * Dismissing the dialog goes through reject, which cancels a connect still under way.
 */
#include "terminal/TelnetDevForm.h"

#include "net/DeviceTarget.h"
#include "uikit/ClearOnFocusEntry.h"
#include "uikit/DialogPlacement.h"
#include "uikit/Messages.h"
#include "uikit/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTelnetDevForm::TTelnetDevForm(ConfigPane &pane, QWidget *parent)
    : QDialog(parent),
      TelnetIpIpt(NamedWidget<QLineEdit>("TelnetIpIpt")),
      TelnetOk(NamedWidget<QPushButton>("TelnetOk", QStringLiteral("&Ok"))),
      TelnetCancel(NamedWidget<QPushButton>("TelnetCancel", QStringLiteral("&Cancel"))),
      clearOnEntry_(new ClearOnFocusEntry({TelnetIpIpt}, this)),
      terminal_(pane)
{
    setObjectName(QStringLiteral("TelnetDevForm"));
    setWindowTitle(QStringLiteral("Telnet to a device"));
    setFixedSize(330, 104);
    // The caption names an address only; names and ports are taken too.
    TelnetIpIpt->setPlaceholderText(QStringLiteral("address or name[:port]"));

    auto *label = new QLabel(QStringLiteral("Target IP Address : "));
    label->setBuddy(TelnetIpIpt);
    // Enter in the field connects only when it holds text, so no button may take Enter by default.
    for (QPushButton *button : {TelnetOk, TelnetCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(TelnetOk, &QPushButton::clicked, this, &TTelnetDevForm::TelnetOkClick);
    connect(TelnetCancel, &QPushButton::clicked, this, &TTelnetDevForm::TelnetCancelClick);
    connect(TelnetIpIpt, &QLineEdit::returnPressed, this, &TTelnetDevForm::TelnetIpIptReturnPressed);
    terminal_.onConnectEnded([this](bool connected) { connectEnded(connected); });

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(label);
    addressRow->addWidget(TelnetIpIpt, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(TelnetOk);
    buttonRow->addWidget(TelnetCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(addressRow);
    layout->addLayout(buttonRow);
}

void TTelnetDevForm::TelnetOkClick()
{
    // Enter in the field calls this method directly, so the disabled button alone would not keep a
    // second connect from starting.
    if (terminal_.isConnecting())
        return;
    const QByteArray typed = TelnetIpIpt->text().toUtf8();
    const auto parsed = ParseDeviceTarget(typed);
    if (const QString *refusal = std::get_if<QString>(&parsed)) {
        ShowMessage(TargetRefusalMessage(QStringLiteral("Input ip error or null!"), typed, *refusal));
        return;
    }
    terminal_.setDeviceName(TelnetIpIpt->text());
    // One connect at a time; Cancel stops it.
    TelnetOk->setEnabled(false);
    // Connect takes its first step before it returns and can report the end from inside this call.
    // Ok is therefore disabled beforehand; disabled afterwards, it would stay so.
    terminal_.Connect(std::get<TypedTarget>(parsed));
}

void TTelnetDevForm::connectEnded(bool connected)
{
    TelnetOk->setEnabled(true);
    if (connected)
        accept();
}

void TTelnetDevForm::reject()
{
    // Cancelling a connect under way calls connectEnded(false), which enables Ok for the next
    // showing.
    terminal_.CancelConnect();
    QDialog::reject();
}

void TTelnetDevForm::TelnetCancelClick()
{
    TelnetIpIpt->clear();
    reject();
}

void TTelnetDevForm::TelnetIpIptReturnPressed()
{
    if (!TelnetIpIpt->text().isEmpty())
        TelnetOkClick();
}

void TTelnetDevForm::showEvent(QShowEvent *event)
{
    // Set before the window gets its focus, so that the focus arriving with activation counts as
    // entering the field.
    clearOnEntry_->dialogShown();
    QDialog::showEvent(event);
    CentreOnDesktop(*this);
}
