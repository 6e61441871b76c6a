/*
 * Turns a task's mail fields into one SMTP sending: it parses the sender and the recipient list,
 * fills the message, and hands account, envelope and message text to SendSmtpMail. Both parses
 * come before the sending, so a field that does not parse ends in a failed outcome that quotes it.
 */
#include "tasks/mail/TaskMail.h"

#include "net/MailAddress.h"
#include "net/SmtpMessage.h"

namespace {

QString NoMailbox(const char *field, const QByteArray &text)
{
    // Both texts go into one arg call, which fills the markers in a single pass, so a "%1" typed
    // in the address stays as it is.
    return QStringLiteral("%1 \"%2\" is no mail address (addr or Name <addr>)")
        .arg(QLatin1String(field), QString::fromUtf8(WithoutControlCharacters(text)));
}

}  // namespace

SmtpOutcome SendTaskMail(const ATTask &task, const TaskMailContent &content, const QDateTime &composed,
                         const SmtpLimits &limits)
{
    const std::optional<MailAddress> sender = ParseMailAddress(task.MailSender);
    if (!sender)
        return {false, NoMailbox("the sender", task.MailSender)};
    const std::optional<QList<MailAddress>> recipients = ParseMailAddressList(task.AdminEmail);
    if (!recipients)
        return {false, NoMailbox("the recipient list", task.AdminEmail)};
    MailMessage message;
    message.sender = *sender;
    message.recipients = *recipients;
    message.subject = content.subject;
    message.contentType = content.contentType;
    message.body = content.body;
    // The envelope takes the bare addresses only, while the message gets the recipients as they
    // were parsed.
    QList<QByteArray> envelopeRecipients;
    for (const MailAddress &recipient : *recipients)
        envelopeRecipients.append(recipient.address);
    const SmtpAccount account{task.SmtpServer, task.SmtpPort,         task.SmtpUser,     task.SmtpPassword,
                              task.MailSecurity, task.VerifyCertificate, task.PlainPassword};
    return SendSmtpMail(account, sender->address, envelopeRecipients, MailText(message, composed), limits);
}
