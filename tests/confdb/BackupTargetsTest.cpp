// Which earlier backup counts as the previous one of the same device, on real
// SQLite files whose BackupTarget rows are written as the backup store writes
// them.
#include "TestFolder.h"

#include "confdb/BackupTargets.h"
#include "confdb/RecordOperations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A record to store. Its name matters beyond identification: the lookups pass the prefix
// "Backup_", and names without it stand for records saved by hand.
struct Backup {
    QByteArray name;
    std::optional<QByteArray> target;  // none: nobody noted the device
};

// One lookup: the backups in the database, the id whose predecessor is sought, and the id
// expected, or none. Ids follow from the position in the list, so inserting a backup in the middle
// shifts both expected ids.
struct PreviousCase {
    std::string name;
    std::vector<Backup> backups;  // stored in this order, ids from 1
    qint64 storedId;
    std::optional<qint64> previousId;
    std::vector<QByteArray> deleted = {};  // record names deleted before the lookup
};

// GoogleTest finds this by its name and argument types and prints the case's name in place of its
// raw bytes.
void PrintTo(const PreviousCase &c, std::ostream *out)
{
    *out << c.name;
}

class BackupTargetsTest : public ::testing::Test {
protected:
    BackupTargetsTest() { folder.createBackupDb("R1"); }

    // Adds a record and, if a device is given, notes it through NoteBackupTarget, the code under
    // test. It returns void because GoogleTest's ASSERT macros need that.
    void store(const Backup &backup)
    {
        RawDb(folder.dbPath("R1")).insertBackup(backup.name, "text");
        // A backup without a device leaves out the noting step altogether, as if it came from a
        // time before devices were noted.
        if (!backup.target)
            return;
        DbConnection connection(folder.dbPath("R1"));
        // The row just inserted has the highest id, as nothing else writes to this database
        // meanwhile.
        const qint64 id = RawDb(folder.dbPath("R1")).scalar("select max(id) from BackupData").toLongLong();
        const DbStatus noted = NoteBackupTarget(connection, id, *backup.target);
        ASSERT_TRUE(noted.done()) << noted.detail.toStdString();
    }

    QByteArray query(const char *sql) { return RawDb(folder.dbPath("R1")).scalar(sql); }

    TestFolder folder;
};

class PreviousBackupOfTheDevice : public BackupTargetsTest, public ::testing::WithParamInterface<PreviousCase> {};

TEST_P(PreviousBackupOfTheDevice, IsTheLatestEarlierBackupOfTheSameDevice)
{
    const PreviousCase &c = GetParam();
    // Everything is stored before anything is deleted, so the ids run from 1 without gaps, as the
    // cases count them.
    for (const Backup &backup : c.backups)
        store(backup);
    // Exactly one row must go, so a name listed as deleted has to be unique within its case.
    for (const QByteArray &name : c.deleted)
        ASSERT_EQ(DeleteConfigRecords(folder.path(), "R1", name).deletedRows, 1);

    const PreviousBackupResult previous = FindPreviousBackup(folder.path(), "R1", c.storedId, "Backup_");

    ASSERT_TRUE(previous.status.done()) << previous.status.detail.toStdString();
    EXPECT_EQ(previous.id, c.previousId);
    // Ids start at 1 and the vector at 0, so id 1 is backups[0]. Where no previous backup is
    // expected, the name must be empty as well.
    const QByteArray expectedName = c.previousId ? c.backups[*c.previousId - 1].name : QByteArray();
    EXPECT_EQ(previous.name, expectedName);
}

const QByteArray A = "192.0.2.1";
const QByteArray B = "192.0.2.2";

// In the first case id 3 belongs to A, id 2 to B, so the answer is id 1. A backup without a noted
// device can be matched only while the database knows a single device, since with two it could
// belong to either. The last case stores the same three backups as
// UnnotedBackupIsPassedOverOnceTwoDevicesAreKnown, but deletes B's: only A is left, and the answer
// changes from none to id 1.
INSTANTIATE_TEST_SUITE_P(
    Databases, PreviousBackupOfTheDevice,
    ::testing::Values(
        PreviousCase{"OtherDevicesBackupInBetweenIsPassedOver",
                     {{"Backup_a1", A}, {"Backup_b1", B}, {"Backup_a2", A}},
                     3,
                     1},
        PreviousCase{"FirstBackupOfASecondDevice", {{"Backup_a1", A}, {"Backup_b1", B}}, 2, std::nullopt},
        PreviousCase{"RecordsSavedByHandArePassedOver",
                     {{"Backup_a1", A}, {"lab copy", std::nullopt}, {"Backup_x", A}},
                     3,
                     1},
        // The first backups after devices began to be noted.
        PreviousCase{"UnnotedBackupCountsWhileOneDeviceIsKnown",
                     {{"Backup_old", std::nullopt}, {"Backup_a1", A}},
                     2,
                     1},
        PreviousCase{"UnnotedBackupIsPassedOverOnceTwoDevicesAreKnown",
                     {{"Backup_old", std::nullopt}, {"Backup_b1", B}, {"Backup_a1", A}},
                     3,
                     std::nullopt},
        PreviousCase{"UnnotedRecordComparedWhileOneDeviceIsKnown",
                     {{"Backup_a1", A}, {"Backup_unnoted", std::nullopt}},
                     2,
                     1},
        PreviousCase{"UnnotedRecordComparedWithNothingOnceTwoDevicesAreKnown",
                     {{"Backup_a1", A}, {"Backup_b1", B}, {"Backup_unnoted", std::nullopt}},
                     3,
                     std::nullopt},
        // The row of a deleted record stays behind and must not count.
        PreviousCase{"DeletedDevicesNoLongerCount",
                     {{"Backup_old", std::nullopt}, {"Backup_b1", B}, {"Backup_a1", A}},
                     3,
                     1,
                     {"Backup_b1"}}),
    [](const auto &info) { return info.param.name; });

TEST_F(BackupTargetsTest, DatabaseWhereNoDeviceWasNotedGivesTheLatestEarlierBackup)
{
    // The ids become 1 to 5, and the records saved by hand take 2 and 4.
    for (const char *name : {"Backup_1", "by hand", "Backup_3", "by hand 2", "Backup_5"})
        store({name, std::nullopt});

    struct Case {
        qint64 before;
        std::optional<qint64> id;
        QByteArray name;
    };
    // The given id itself is excluded: 5 gives 3, not 5. It need not exist either, as 99 gives the
    // latest backup, 5. From 3 the search steps over "by hand" at 2 and lands on 1, and before 1
    // there is nothing.
    for (const Case &c : {Case{5, 3, "Backup_3"}, Case{4, 3, "Backup_3"}, Case{3, 1, "Backup_1"},
                          Case{2, 1, "Backup_1"}, Case{1, std::nullopt, {}}, Case{99, 5, "Backup_5"}}) {
        const PreviousBackupResult previous = FindPreviousBackup(folder.path(), "R1", c.before, "Backup_");
        EXPECT_TRUE(previous.status.done()) << c.before;
        EXPECT_EQ(previous.id, c.id) << c.before;
        EXPECT_EQ(previous.name, c.name) << c.before;
    }
    // None of the stored records had a device, so only the lookups could have made the table.
    EXPECT_EQ(query("select count(*) from sqlite_master where name = 'BackupTarget'"), "0") << "reading adds no table";
}

TEST_F(BackupTargetsTest, NotingMakesTheTableOnceAndAnIdNotedAgainTakesTheNewDevice)
{
    // A BackupData made without AUTOINCREMENT gives the id of a deleted row again.
    RawDb(folder.dbPath("R1")).exec("DROP TABLE BackupData; CREATE TABLE BackupData(id INTEGER PRIMARY KEY, "
                                    "RecordName TEXT(40) NOT NULL, ConfText text NOT NULL, TpMap BLOB);");
    // Backup_a1 takes id 1 and is deleted, which empties BackupData, so Backup_b1 takes id 1 again
    // and Backup_b2 gets id 2. The row noted for id 1 named A and must now name B, without a
    // second row for the same id.
    store({"Backup_a1", A});
    ASSERT_EQ(DeleteConfigRecords(folder.path(), "R1", "Backup_a1").deletedRows, 1);
    store({"Backup_b1", B});
    store({"Backup_b2", B});

    // The inner select sorts the rows so that they are joined in id order; the text compared is
    // then the same on each run.
    EXPECT_EQ(query("select group_concat(RecordId || '=' || Target, '|') from "
                    "(select * from BackupTarget order by RecordId)"),
              "1=" + B + "|2=" + B);
    // This holds only if id 1 was noted anew: with the old device A still there, Backup_b1 would
    // be passed over as another device's backup.
    EXPECT_EQ(FindPreviousBackup(folder.path(), "R1", 2, "Backup_").id, 1);
}

}  // namespace
