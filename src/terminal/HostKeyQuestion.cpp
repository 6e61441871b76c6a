/*
 * Puts a host key decision to the user in a modal box whose Yes and No buttons read Accept and
 * Stop, and returns true for Accept alone.
 */
#include "terminal/HostKeyQuestion.h"

#include "uikit/Modal.h"

#include <QMessageBox>
#include <QPushButton>

bool AskToAcceptNewHostKey(QWidget *parent, const HostKeyDecision &decision)
{
    QMessageBox question(QMessageBox::Question, HostKeyDecision::QuestionTitle(), decision.question(),
                         QMessageBox::Yes | QMessageBox::No, parent);
    question.setObjectName(QStringLiteral("NewHostKeyQuestion"));
    question.button(QMessageBox::Yes)->setText(QStringLiteral("&Accept"));
    question.button(QMessageBox::No)->setText(QStringLiteral("&Stop"));
    // Enter alone must not trust a key.
    question.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as Stop.
    question.setEscapeButton(QMessageBox::No);
    return ExecModal(question) == QMessageBox::Yes;
}
