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

// For each task number (from 1), the last line the log holds about a run or a
// refused start of that task, the mail and changes lines left out, without its
// line end. One pass over the log serves every task; empty when it cannot be read.
// Only lines of runs started at or after `since` count (an invalid moment: all),
// so a program's task 1 is not shown the run of an earlier program's task 1.
std::map<int, QByteArray> LastTaskRunLogLines(const QString &programFolder, const QDateTime &since = {});
