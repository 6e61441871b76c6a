#pragma once

#include "net/SmtpMail.h"
#include "tasks/runs/BackupChanges.h"
#include "tasks/runs/BackupStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One mail a run sent, and what became of it.
struct MailAttempt {
    QDateTime moment;
    SmtpOutcome outcome;
};

// How the backup a run stored compares with the previous one, for a task
// that mails its changes.
struct ChangeReport {
    QDateTime compared;
    BackupChanges::Outcome outcome = BackupChanges::Outcome::NotCompared;
    QByteArray previousRecord;
    int added = 0;
    int removed = 0;
    QString failure;  // NotCompared: why
    std::optional<MailAttempt> mail;  // sent only when Changed
};

// What one run of a task did, as the run log records it and the command line
// reports it. Runners fill it; they show nothing themselves.
struct TaskRunReport {
    QDateTime started;
    int taskNumber = 0;  // from 1, as the monitor counts tasks
    // How the run log names a task that is not one of the program's numbered
    // tasks: the command line's task file. Empty: "task N".
    QByteArray taskFile;
    bool telnet = true;
    QByteArray target;

    // The dialogue ran to its end and the device's output was taken whole;
    // false with `failure` in words otherwise: nothing is stored after a failure.
    bool succeeded = false;
    QString failure;
    // The start was refused and nothing ran (`failure` says why).
    bool refused = false;
    // The task's schedule is to end as failed (a Telnet run that failed, or
    // SSH could not be set up): the scheduler ends it on the GUI thread.
    bool endsSchedule = false;
    // No close and no prompt ended the capture: the device fell silent for
    // this many seconds after the last line. 0: something else ended it.
    int endedBySilenceSeconds = 0;

    // SSH: the device's key was seen for the first time and kept, in words.
    QString newHostKey;

    QByteArray capture;  // what the device sent, as received but for its NUL bytes
    qsizetype nulBytesDropped = 0;
    QByteArray recordName;
    QByteArray database;  // file name with ".db"; empty for a run-only task
    // Set when the run tried to store its capture.
    std::optional<BackupStoreResult> stored;

    // At most one per run, sent once the capture has ended (and is stored).
    std::optional<MailAttempt> alarm;
    // Set when the task mails its changes and the run stored its backup.
    std::optional<ChangeReport> changes;
};
