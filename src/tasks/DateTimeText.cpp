/*
 * Writes dates and times as text and reads them back through one shared pair of formats, so both
 * directions agree; anything finer than a second is dropped.
 */
#include "tasks/DateTimeText.h"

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

std::optional<QDateTime> ParseDateTimeText(const QByteArray &date, const QByteArray &time)
{
    const QDate parsedDate = QDate::fromString(QString::fromLatin1(date), DateFormat);
    const QTime parsedTime = QTime::fromString(QString::fromLatin1(time), TimeFormat);
    // A text of the right shape that names no real day, such as 2023-02-30, is refused too.
    if (!parsedDate.isValid() || !parsedTime.isValid())
        return std::nullopt;
    return QDateTime(parsedDate, parsedTime);
}

QByteArray BackupRecordName(const QDateTime &moment)
{
    // Gives, for example, "Backup_2024-03-05 07:08:09".
    return "Backup_" + DateTimeText(moment);
}
