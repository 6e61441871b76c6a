#pragma once

#include "net/SmtpMail.h"
#include "tasks/model/ATTask.h"

// Mails the task's alarm now: its keyword has shown up in what the device
// sent. Goes to the task's administrators through its SMTP server, logged in
// as its SMTP user (SendTaskMail). Shows nothing to anyone: what became of
// the mail is only returned, for the run to record.
SmtpOutcome SendAlarmMail(const ATTask &task, const SmtpLimits &limits = {});
