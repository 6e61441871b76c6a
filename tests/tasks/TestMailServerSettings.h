#pragma once

#include "SmtpTestServer.h"

#include "tasks/ATTask.h"

// The task's mail settings for aiosmtpd on 127.0.0.1:25 in the test's namespace.
inline ATTask MailingThroughTestServer(ATTask task, const QByteArray &recipient = "noc@example.com")
{
    task.AdminEmail = recipient;
    task.MailSender = "tessaly@example.org";
    task.SmtpUser = SmtpTestServer::User;
    task.SmtpPassword = SmtpTestServer::Password;
    task.SmtpServer = "127.0.0.1";
    return task;
}
