/*
 * Converts dates and times to text and back with one pair of format strings for both directions,
 * which is what lets a written text be read again. The formats hold nothing finer than seconds, so
 * a moment with milliseconds comes back without them.
 */
#include "tasks/model/DateTimeText.h"

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

}  // namespace

QByteArray DateText(const QDate &date)
{
    return date.toString(DateFormat).toLatin1();
}

QByteArray TimeText(const QTime &time)
{
    return time.toString(TimeFormat).toLatin1();
}

QByteArray DateTimeText(const QDateTime &moment)
{
    return DateText(moment.date()) + ' ' + TimeText(moment.time());
}

QDate DateOfText(const QByteArray &date)
{
    return QDate::fromString(QString::fromLatin1(date), DateFormat);
}

QTime TimeOfText(const QByteArray &time)
{
    return QTime::fromString(QString::fromLatin1(time), TimeFormat);
}

std::optional<QDateTime> ParseDateTimeText(const QByteArray &date, const QByteArray &time)
{
    const QDate parsedDate = DateOfText(date);
    const QTime parsedTime = TimeOfText(time);
    // Fitting the pattern is not enough: "2026-02-30" has the right shape but names no day, so it
    // gives an invalid date and the result is nothing.
    if (!parsedDate.isValid() || !parsedTime.isValid())
        return std::nullopt;
    return QDateTime(parsedDate, parsedTime);
}

QByteArray BackupRecordName(const QDateTime &moment)
{
    return "Backup_" + DateTimeText(moment);
}
