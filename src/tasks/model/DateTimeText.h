#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The one date-and-time text of the tasks: record names, alarm mails, start
// moments and the monitor all go through here, so texts made at different
// places compare equal and read back to the moment they came from.
QByteArray DateText(const QDate &date);  // "yyyy-MM-dd"
QByteArray TimeText(const QTime &time);  // "HH:mm:ss"
// Date, one blank, time: "2026-12-15 14:03:07".
QByteArray DateTimeText(const QDateTime &moment);

// What a date text or a time text names; invalid when it is not in its
// format or names no valid date or time.
QDate DateOfText(const QByteArray &date);
QTime TimeOfText(const QByteArray &time);
// The local moment a date text and a time text name; nothing when either is
// not in its format or names no valid date or time.
std::optional<QDateTime> ParseDateTimeText(const QByteArray &date, const QByteArray &time);

// "Backup_" + DateTimeText(moment).
QByteArray BackupRecordName(const QDateTime &moment);
