#pragma once

#include "net/SmtpMail.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stop_token>

// What a run needs beyond its task (TaskSpec): where the program's files are,
// the device ports (fixed in the program, changed only by tests) and how to
// tell the user.
struct TaskRunEnvironment {
    // ConfDB/ with the task's database, and the store known_hosts.
    QString programFolder;
    // Where DiffIgnore.txt is looked for when programFolder has none (the
    // command line's --folder names another folder); empty: nowhere else.
    QString diffIgnoreFallbackFolder;
    uint16_t telnetPort = 23;
    uint16_t sshPort = 22;
    SmtpLimits smtpLimits;
    // Called on the run's thread for a message the user must see; it must hand
    // the message on without waiting for it to be closed. Empty: nobody is told
    // (the command line reports the run's outcome itself).
    std::function<void(const QString &message)> showMessage;
    // Asked at program exit when the user chose to stop the runs under way:
    // a run ends at once, stores nothing and says it was interrupted.
    std::stop_token stop;
};
