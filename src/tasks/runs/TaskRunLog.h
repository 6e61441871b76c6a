#pragma once

#include "tasks/runs/TaskRunReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

// The run log TaskRuns.log in the program folder: what every task run did,
// for the person who looks after unattended backups and for grep. One event
// per line, its fields separated by tabs:
//   start moment, "task N" (or "task file PATH" for the command line),
//   Telnet or SSH, target, event, details...
// Events: "stored" (record, database, byte count), "run only" (byte count),
// "failed" (why), "not stored" (record, database, why), "not started" (why);
// after it, a "host key" line when an SSH run kept a device's key seen for
// the first time ("new host key kept for ADDRESS: TYPE FINGERPRINT"), and an
// "alarm mail" line when the run mailed its alarm ("sent", "sent
// (certificate not verified)", "sent (not encrypted)" or "not sent: why"),
// which carries the moment of the mail. A task that mails its
// changes adds, after a stored backup, a "changes" line ("unchanged since
// RECORD", "changed since RECORD: +N −M", "first backup: ...", "not compared:
// why") and, when it changed, a "change mail" line like the alarm's. A run's
// line ends with "ended after N s of silence" when no close and no prompt
// ended its capture, and with "N NUL bytes left out" when the device sent
// any. Control characters in any field are written as escapes
// (\t, \n, \r, \xHH), so one event stays one line. No password ever reaches
// a report, so none reaches the log.

QString TaskRunLogPath(const QString &programFolder);

// The lines a finished run adds: its own, then one per alarm mail.
QByteArray TaskRunLogLines(const TaskRunReport &report);
// The line of a start that was refused: `report.failure` says why.
QByteArray StartRefusedLogLine(const TaskRunReport &report);

// Appends whole lines with one write to the end of the log, which it creates
// when missing. Run threads and other processes may append at the same
// moment: the lines of one call are never mixed with another's. Nothing when
// written, else why not.
std::optional<QString> AppendToTaskRunLog(const QString &programFolder, const QByteArray &lines);

// The window's tasks that last in a task file add "missed starts" (how many
// starts of a looping task passed while the program was closed, and its next
// start) when the program loads them, and a file that cannot be loaded adds
// "not loaded" (why) with "-" for method and target.
QByteArray MissedStartsLogLine(const QDateTime &moment, const TaskRunReport &task, qint64 missed,
                               const QDateTime &nextStart);
QByteArray NotLoadedLogLine(const QDateTime &moment, const QString &taskFile, const QString &why);

// How the log names a task: "task N", or "task file PATH" when it has a file.
QByteArray TaskRunLogName(int taskNumber, const QString &taskFile);

// What the log holds about one task: its last line about a run or a refused
// start (the mail, changes and loading lines left out), and its last lines of
// any kind, oldest first; lines without their line ends.
struct TaskRunLogTail {
    QByteArray lastRun;
    QByteArrayList lines;
};
// By TaskRunLogName, the tails of every task, each with at most `count`
// lines. One pass over the log serves every task; empty when it cannot be
// read. Lines of numbered tasks count only from runs started at or after
// `since` (an invalid moment: all), so a program's task 1 is not shown the run
// of an earlier program's task 1; a task file's lines count whenever written.
std::map<QByteArray, TaskRunLogTail> TaskRunLogTails(const QString &programFolder, int count,
                                                     const QDateTime &since = {});

// The tails TaskRunLogTails gives, for a window that asks again at every
// change of a task: the first call reads the log whole, each later one only
// the whole lines appended since, so a log of years costs once, not at every
// change. A log that shrank (emptied or replaced) is read again from its start.
class TaskRunLogFollower {
public:
    TaskRunLogFollower(const QString &programFolder, int count, const QDateTime &since = {});
    // The tails as the log stands now; the same as before when it cannot be read.
    const std::map<QByteArray, TaskRunLogTail> &Tails();

private:
    const QString path_;
    const int count_;
    const QByteArray from_;
    qint64 readThrough_ = 0;
    std::map<QByteArray, TaskRunLogTail> tails_;
};
