#include "terminal/HostKeyQuestion.h"

#include "uikit/Modal.h"

#include <QMessageBox>
#include <QPushButton>

bool AskToAcceptNewHostKey(QWidget *parent, const QByteArray &address, const SshHostKey &key)
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("New host key"),
                         QStringLiteral("The device %1 has not been connected to before.\n\n"
                                        "Its host key: %2\n%3\n\n"
                                        "Accept the key only if this fingerprint is the device's own. "
                                        "An accepted key is kept, and every later connection to %1 must offer it.")
                             .arg(QString::fromLatin1(address), QString::fromLatin1(key.typeName()),
                                  QString::fromLatin1(key.fingerprint())),
                         QMessageBox::Yes | QMessageBox::No, parent);
    question.setObjectName(QStringLiteral("NewHostKeyQuestion"));
    question.button(QMessageBox::Yes)->setText(QStringLiteral("&Accept"));
    question.button(QMessageBox::No)->setText(QStringLiteral("&Stop"));
    // Enter alone must not trust a key.
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    return ExecModal(question) == QMessageBox::Yes;
}
