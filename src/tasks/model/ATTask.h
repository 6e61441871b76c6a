#pragma once

#include "net/SmtpMail.h"

#include <QByteArray>

#include <cstdint>

// One automatic task as the wizard confirmed it. Text fields are narrow bytes,
// as typed; the keyword is empty unless SendAlarm, the mail strings unless
// SendAlarm or MailChanges.
struct ATTask {
    bool RunOnly = false;
    bool LoopEnabled = false;
    QByteArray DbFileName;  // database name + ".db"; empty when RunOnly
    QByteArray StartDate;   // next run, "yyyy-MM-dd"
    QByteArray StartTime;   // next run, "HH:mm:ss"
    QByteArray LoopHours;
    QByteArray LoopMinutes;
    bool UseTelnet = true;
    QByteArray TargetIp;
    // The SSH login the wizard held when the task was confirmed, so defining
    // another task cannot change it. A task file keeps it with the task
    // (SshUser, SshPassword), which is why such a file must be private.
    QByteArray SshUser;
    QByteArray SshPassword;
    bool SendAlarm = false;
    QByteArray AlarmKeyword;
    QByteArray AdminEmail;
    QByteArray MailSender;
    QByteArray SmtpUser;
    QByteArray SmtpPassword;
    QByteArray SmtpServer;
    uint16_t SmtpPort = 25;
    // A login never travels readable unless PlainPassword; certificates are
    // checked unless the task is for a lab server.
    SmtpSecurity MailSecurity = SmtpSecurity::StartTls;
    bool VerifyCertificate = true;
    bool PlainPassword = false;
    // After a run that stored a backup, mail the difference from the previous
    // backup in the database when there is one. Only for a task that stores.
    bool MailChanges = false;
    // How long a Telnet dialogue line waits for its expect string, and how
    // long a device silent after the last line ends the capture (slow AAA
    // logins, routers that pause while they build the configuration).
    int LineSeconds = 30;
    int QuietSeconds = 30;
};
