#pragma once

#include "tasks/model/ATCommand.h"
#include "tasks/model/ATTask.h"
#include "net/DeviceTarget.h"

#include <QString>

#include <chrono>
#include <optional>

// A task written in a file: the lasting form of a task the wizard confirmed,
// and a task for runs without the windows (tessaly-cli run-task). An INI file
// in QSettings' format.
//
//   [Task]      Method     Telnet or SSH
//               Target     an IPv4 address or a host name, with :PORT when
//                          not the method's default (23 or 22)
//               Database   without ".db"; empty or absent: run the dialogue only
//               SshUser, SshPassword   SSH only, both needed
//               LineSeconds, QuietSeconds   Telnet waits (default 30 each)
//   [Alarm]     Keyword, MailTo (mailboxes, addr or Name <addr>, separated by
//               commas), SmtpServer, SmtpUser, SmtpPassword, Sender (a
//               mailbox): all six, or no [Alarm] at all;
//               MailChanges yes or no (default): mail the difference from the
//               previous backup, for a task with a Database; with it the
//               Keyword may be left out (no keyword alarm then);
//               MailSecurity starttls (default), tls or none; SmtpPort
//               (default 465 with tls, else 25); VerifyCertificate yes
//               (default) or no, with TLS only; PlainPassword yes or no
//               (default), with none only, where it must be yes
//   [Schedule]  Start "yyyy-MM-dd HH:mm:ss" on the local wall clock;
//               IntervalHours (0 to 1000) and IntervalMinutes (0 to 59), either
//               or both, for a task that loops, at least a minute together.
//               Without the group the file is for command-line runs only.
//   [Dialogue]  size, then 1\Expect and 1\Send ... size\Expect and size\Send
//
// Values with a comma, a ";", or blanks at either end go in double quotes
// (" " is the wildcard expect string); a backslash is written "\\".
struct TaskFileTask {
    ATTask task;
    ATCommand dialogue;
    // Whether the file has a [Schedule]: the task's StartDate, StartTime,
    // LoopEnabled, LoopHours and LoopMinutes then come from it.
    bool scheduled = false;
};

struct TaskFileResult {
    std::optional<TaskFileTask> task;
    // What is wrong with the file, naming the key at fault; empty when read.
    QString problem;
};

// Reads and checks the file; resolves a host name target (bounded by
// `lookupLimit`). A file that holds a password or a non-empty send string and
// can be read or changed by its group or by others is refused. Nothing of a
// refused file is used.
TaskFileResult ReadTaskFile(const QString &path, std::chrono::milliseconds lookupLimit = TargetLookupLimit);

// Whether `key`, as QSettings names it ("Task/Method", "Dialogue/3/Send"),
// is one a task file may hold.
bool IsTaskFileKey(const QString &key);
