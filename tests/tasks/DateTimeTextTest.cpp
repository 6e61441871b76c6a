/*
 * Checks that dates and times become texts of fixed width which read back as the same moment, and
 * that a pair of texts naming no moment gives an empty optional.
 */
#include "tasks/model/DateTimeText.h"

#include <gtest/gtest.h>

TEST(DateTimeTextTest, TextsHaveFixedWidthsAndReadBackToTheSameMoment)
{
    // Single-digit fields are padded, so texts of one day sort as their moments do.
    const QDateTime moments[] = {
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(2026, 12, 15), QTime(14, 3, 7)),
        QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(2027, 2, 28), QTime(0, 0, 0)),
    };
    for (const QDateTime &moment : moments) {
        const QByteArray date = DateText(moment.date());
        const QByteArray time = TimeText(moment.time());
        EXPECT_EQ(date.size(), 10) << date.constData();
        EXPECT_EQ(time.size(), 8) << time.constData();
        // Date, one blank and time: 10 + 1 + 8 = 19 characters.
        EXPECT_EQ(DateTimeText(moment), date + ' ' + time);
        EXPECT_EQ(ParseDateTimeText(date, time), moment) << date.constData() << ' ' << time.constData();
    }
    EXPECT_EQ(DateTimeText(moments[1]), "2026-12-15 14:03:07");
    EXPECT_EQ(BackupRecordName(moments[1]), "Backup_2026-12-15 14:03:07");
}

TEST(DateTimeTextTest, TextsThatNameNoMomentAreRefused)
{
    // In turn: a day February lacks, an hour past 23, the day written first, missing seconds,
    // nothing at all, and a trailing blank, which shows that the texts are not trimmed before
    // parsing.
    const std::pair<QByteArray, QByteArray> texts[] = {
        {"2026-02-30", "10:00:00"}, {"2026-12-15", "24:00:00"}, {"15.12.2026", "10:00:00"},
        {"2026-12-15", "10:00"},    {"", ""},                   {"2026-12-15", "10:00:00 "},
    };
    for (const auto &[date, time] : texts)
        EXPECT_FALSE(ParseDateTimeText(date, time).has_value()) << date.constData() << ' ' << time.constData();
}
