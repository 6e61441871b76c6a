/*
 * Works out when tasks start, from wall-clock dates and times. StartAt maps a clock reading to a
 * moment; FirstStart feeds it a task's texts, and NextLoopStart and ResumeLoop return to it for
 * intervals of whole days, while other intervals are added up in epoch seconds. Passed starts are
 * judged by whole seconds, so a start within the present second still counts as ahead.
 */
#include "tasks/model/StartMoments.h"

#include "tasks/model/DateTimeText.h"

namespace {

constexpr qint64 SecondsPerDay = 24 * 3600;

}  // namespace

WallClockStart StartAt(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid())
        return {date, time, QDateTime()};
    // The reading taken as UTC; the zone's offsets a day before and after are
    // the only ones the wall clock can have had at it.
    const QDateTime reading(date, time, Qt::UTC);
    const int before = zone.offsetFromUtc(reading.addDays(-1));
    const int after = zone.offsetFromUtc(reading.addDays(1));
    std::optional<QDateTime> first;
    // A candidate counts only if the zone has, at that moment, the offset it was computed with.
    // Where the clock goes back from UTC+2 to UTC+1 at 01:00 UTC, a reading of 02:30 gives 00:30
    // and 01:30 UTC; both fit, and the earlier is taken.
    for (const int offset : {before, after}) {
        const QDateTime candidate = reading.addSecs(-offset);
        if (zone.offsetFromUtc(candidate) == offset && (!first || candidate < *first))
            first = candidate;
    }
    // Where the clock goes from UTC+1 to UTC+2 at 01:00 UTC, neither candidate for 02:30 fits. The
    // later offset gives 00:30 UTC, which lies ahead of the jump, so the search from there finds
    // 01:00 UTC, shown as 03:00.
    if (!first) {
        // In the gap: the moment the clock jumped is the first one after it.
        const QDateTime jump = zone.nextTransition(reading.addSecs(-after)).atUtc;
        first = jump.isValid() ? jump : reading.addSecs(-before);
    }
    // Date and time stay as asked even where the moment reads differently, so a daily start pushed
    // out of a gap is back at its own time the next day.
    return {date, time, first->toTimeZone(zone)};
}

WallClockStart FirstStart(const ATTask &task, const QDateTime &now)
{
    return StartAt(DateOfText(task.StartDate), TimeOfText(task.StartTime), now.timeZone());
}

std::optional<qint64> LoopIntervalSeconds(const ATTask &task)
{
    bool hoursOk = false;
    bool minutesOk = false;
    const qint64 hours = task.LoopHours.toLongLong(&hoursOk);
    const qint64 minutes = task.LoopMinutes.toLongLong(&minutesOk);
    // An empty text is no number, so both fields need one: "1" and "30" give 5400 seconds, "2"
    // with empty minutes gives nothing.
    if (!hoursOk || !minutesOk || hours < 0 || minutes < 0 || hours * 3600 + minutes * 60 < 60)
        return std::nullopt;
    return hours * 3600 + minutes * 60;
}

WallClockStart NextLoopStart(const WallClockStart &start, qint64 interval, const QDateTime &tick)
{
    const QTimeZone zone = tick.timeZone();
    // The interval must be positive, as LoopIntervalSeconds gives it: zero would pass for whole
    // days, and the date would never advance.
    if (interval % SecondsPerDay == 0) {
        WallClockStart next = start;
        do
            next = StartAt(next.date.addDays(interval / SecondsPerDay), start.time, zone);
        while (next.moment.toSecsSinceEpoch() <= tick.toSecsSinceEpoch());
        return next;
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(tick.toSecsSinceEpoch() + interval, zone);
    return {moment.date(), moment.time(), moment};
}

ResumedLoop ResumeLoop(const WallClockStart &start, qint64 interval, const QDateTime &now)
{
    ResumedLoop resumed{start, 0};
    if (!StartHasPassed(start.moment, now))
        return resumed;
    if (interval % SecondsPerDay == 0) {
        const QTimeZone zone = now.timeZone();
        while (StartHasPassed(resumed.next.moment, now)) {
            resumed.next = StartAt(resumed.next.date.addDays(interval / SecondsPerDay), start.time, zone);
            ++resumed.missed;
        }
        return resumed;
    }
    const qint64 late = now.toSecsSinceEpoch() - start.moment.toSecsSinceEpoch();
    // Rounds up to the first start not yet passed. With an interval of 3600, being 9000 seconds
    // late gives 3 missed and a start 1800 seconds ahead; exactly 7200 late gives 2 and a start in
    // the present second.
    resumed.missed = (late + interval - 1) / interval;
    const QDateTime moment =
        QDateTime::fromSecsSinceEpoch(start.moment.toSecsSinceEpoch() + resumed.missed * interval, now.timeZone());
    resumed.next = {moment.date(), moment.time(), moment};
    return resumed;
}

bool StartHasPassed(const QDateTime &start, const QDateTime &now)
{
    return start.toSecsSinceEpoch() < now.toSecsSinceEpoch();
}

std::optional<QString> ScheduleProblem(const ATTask &task, const QDateTime &now)
{
    const WallClockStart start = FirstStart(task, now);
    // Texts that name no valid date or time give a null moment and get the same answer as a passed
    // start.
    if (!start.moment.isValid() || StartHasPassed(start.moment, now))
        return QStringLiteral("The start time has already passed: choose a later start time.");
    if (task.LoopEnabled && !LoopIntervalSeconds(task))
        return QStringLiteral("The interval must be at least one minute.");
    return std::nullopt;
}
