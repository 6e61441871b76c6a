#pragma once

#include "SmtpTestServer.h"

#include "tasks/model/ATTask.h"

// The task's mail settings for aiosmtpd on 127.0.0.1:25 in the test's
// namespace, as the plain server takes them: no TLS, so the password travels
// readable, which the task must allow in so many words.
inline ATTask MailingThroughTestServer(ATTask task, const QByteArray &recipient = "noc@example.com")
{
    task.AdminEmail = recipient;
    task.MailSender = "tessaly@example.org";
    task.SmtpUser = SmtpTestServer::User;
    task.SmtpPassword = SmtpTestServer::Password;
    task.SmtpServer = "127.0.0.1";
    task.SmtpPort = 25;
    task.MailSecurity = SmtpSecurity::None;
    task.PlainPassword = true;
    return task;
}
