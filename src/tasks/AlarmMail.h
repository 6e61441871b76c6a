#pragma once

#include "net/SmtpMail.h"
#include "tasks/ATTask.h"

#include <cstdint>

// Mails the task's alarm now: its keyword has shown up in what the device
// sent. Goes to the task's administrators through its SMTP server, logged in
// as its SMTP user. Shows nothing to anyone: what became of the mail is only
// returned, for the run to record. `port` and `limits` stay as they are
// except in tests.
SmtpOutcome SendAlarmMail(const ATTask &task, uint16_t port = 25, const SmtpLimits &limits = {});
