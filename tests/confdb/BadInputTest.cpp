/*
 * Checks that reading a database file cut short ends in a reported failure and not in wrong data,
 * and that a very large record survives saving and loading. The truncated cases fill a database
 * with records whose text can be computed again from their number, cut the file, and compare
 * whatever can still be read with that text.
 */
#include "TestFolder.h"

#include "confdb/RecordOperations.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each line carries its record and line number, so text from another record or a lost piece shows
// up in the comparison. At 32 bytes or more a line, a record takes at least 12,800 bytes and spans
// several pages of 4096.
QByteArray RecordText(int record)
{
    QByteArray text;
    for (int line = 1; line <= 400; ++line)
        text += "record " + QByteArray::number(record) + " line " + QByteArray::number(line) + " interface Gi0/1\n";
    return text;
}

constexpr int RecordCount = 60;

class TruncatedDatabase : public ::testing::TestWithParam<qint64> {
protected:
    void SetUp() override
    {
        folder.createBackupDb("R1");
        RawDb db(folder.dbPath("R1"));
        for (int record = 0; record < RecordCount; ++record)
            db.insertBackup("rec" + QByteArray::number(record), RecordText(record));
    }

    void truncate()
    {
        QFile file(folder.dbPath("R1"));
        // The parameter is a length in bytes, and 0 stands for half the file, whose size is known
        // only after it was filled.
        const qint64 size = GetParam() > 0 ? GetParam() : file.size() / 2;
        ASSERT_TRUE(file.resize(size));
    }

    TestFolder folder;
};

TEST_P(TruncatedDatabase, ReportsAFailureAndNeverAWrongRow)
{
    truncate();

    const RecordNamesResult listed = ListRecordNames(folder.path(), "R1");
    EXPECT_NE(listed.status.outcome, DbOutcome::Done);
    // Names read before the damage was met may be returned, but they must be the first ones, in
    // order and unaltered.
    EXPECT_LE(listed.names.size(), RecordCount);
    for (qsizetype i = 0; i < listed.names.size(); ++i)
        EXPECT_EQ(listed.names[i], "rec" + QByteArray::number(i));

    for (int record = 0; record < RecordCount; ++record) {
        // Either the whole text comes back or a failure does; a record that merely seems absent,
        // with the outcome Done, is wrong too.
        const LoadResult loaded = LoadConfigRecord(folder.path(), "R1", "rec" + QByteArray::number(record));
        if (loaded.record)
            EXPECT_EQ(loaded.record->text, RecordText(record)) << record;
        else
            EXPECT_NE(loaded.status.outcome, DbOutcome::Done) << record;
    }
}

// Cut inside the header, after the first page, and half way through the records.
INSTANTIATE_TEST_SUITE_P(Lengths, TruncatedDatabase, ::testing::Values(50, 4096, 0));

TEST(LargeRecordTest, FiftyMegabyteRecordRoundTrips)
{
    TestFolder folder;
    QByteArray text;
    text.reserve(50 * 1024 * 1024 + 100);
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    // 50 MiB is 52,428,800 bytes, exactly 524,288 lines of 100 bytes, so the text ends up 9 bytes
    // longer with its unterminated last line.
    while (text.size() < 50 * 1024 * 1024)
        text += line;
    text += "last line";

    const SaveResult saved = SaveConfigRecord(folder.path(), "big", text, {});
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.detail.toStdString();

    const LoadResult loaded = LoadConfigRecord(folder.path(), "ConfDB", "big");
    ASSERT_TRUE(loaded.record);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both texts of 50 MB.
    EXPECT_TRUE(loaded.record->text == text);
}

} // namespace
