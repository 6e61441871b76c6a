#pragma once

#include "tasks/model/ATTask.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// When tasks start. People name a start by the wall clock of their time zone
// (the wizard's pickers, the monitor's "Begin Time"), but ticks compare real
// moments: a clock set forward or back for daylight saving then neither
// shifts a daily start by an hour nor skips or repeats one.

// A start as the wall clock names it, and the moment that is.
struct WallClockStart {
    QDate date;
    QTime time;
    // In the wall clock's zone; null when the date or the time is invalid.
    QDateTime moment;
};

// The moment the wall clock of `zone` shows `date` and `time`. When the clock
// shows it twice (set back) the first, so the start comes once; when it never
// shows it (set forward over it) the first moment after the gap.
WallClockStart StartAt(const QDate &date, const QTime &time, const QTimeZone &zone);

// A task's StartDate and StartTime on the wall clock of the zone `now` is in.
WallClockStart FirstStart(const ATTask &task, const QDateTime &now);

// A looping task's interval in whole seconds; nothing unless its texts are
// whole numbers giving at least a minute.
std::optional<qint64> LoopIntervalSeconds(const ATTask &task);

// The start after `start` of a task looping every `interval` seconds, whose
// run a tick at `tick` started. Whole days keep the wall-clock time of day:
// the same time a number of intervals later, the first after the tick's
// second. Shorter intervals count exact seconds from the tick's second.
WallClockStart NextLoopStart(const WallClockStart &start, qint64 interval, const QDateTime &tick);

// Where a looping task stands whose start `start` came while nothing ran it
// (the program was closed): its first start from `now`'s second on, in the
// steps NextLoopStart takes, and how many starts lay before that.
struct ResumedLoop {
    WallClockStart next;
    qint64 missed = 0;
};
ResumedLoop ResumeLoop(const WallClockStart &start, qint64 interval, const QDateTime &now);

// Whether no tick from `now` on can start a run at `start`: it lies before
// the present second.
bool StartHasPassed(const QDateTime &start, const QDateTime &now);

// What keeps a task as defined from ever running: a start that has passed at
// `now`, a loop shorter than a minute. Nothing when it can run.
std::optional<QString> ScheduleProblem(const ATTask &task, const QDateTime &now);
