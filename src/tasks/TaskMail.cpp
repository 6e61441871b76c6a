/*
 * Builds one message from the task's addresses and the caller's content and sends it through the
 * task's own server. Sender and recipients go both into the message text and to the SMTP delivery,
 * so the two agree.
 */
#include "tasks/TaskMail.h"

#include "net/SmtpMessage.h"

SmtpOutcome SendTaskMail(const ATTask &task, const TaskMailContent &content, const QDateTime &composed, uint16_t port,
                         const SmtpLimits &limits)
{
    MailMessage message;
    message.sender = task.MailSender;
    message.recipients = SplitAddressList(task.AdminEmail);
    message.subject = content.subject;
    message.contentType = content.contentType;
    message.body = content.body;
    return SendSmtpMail({task.SmtpServer, port, task.SmtpUser, task.SmtpPassword}, message.sender,
                        message.recipients, MailText(message, composed), limits);
}
