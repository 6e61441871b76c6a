#pragma once

#include "net/SmtpMail.h"
#include "tasks/model/ATTask.h"

#include <QByteArray>
#include <QDateTime>

// What a task mails: the alarm and the changes of a backup.
struct TaskMailContent {
    QByteArray subject;
    QByteArray contentType;
    QByteArray body;
};

// Mails `content` from the task's sender to its administrators through its
// SMTP server and port, protected as the task says, logged in as its SMTP
// user, dated `composed`. A sender or recipient list that is no mailbox
// ("addr" or "Name <addr>") sends nothing. Shows nothing to anyone: what
// became of the mail is only returned, for the run to record.
SmtpOutcome SendTaskMail(const ATTask &task, const TaskMailContent &content, const QDateTime &composed,
                         const SmtpLimits &limits);
