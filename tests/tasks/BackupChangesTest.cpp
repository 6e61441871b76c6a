// A stored backup against the previous one in its database: which record is
// the previous one, and what the comparison gives, on real SQLite files.
#include "TestFolder.h"

#include "changes/VolatileLines.h"
#include "confdb/BackupDatabase.h"
#include "confdb/RecordOperations.h"
#include "tasks/runs/BackupChanges.h"
#include "tasks/runs/BackupStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Stores backups in a database inside a test folder, compares one of them with its predecessor and
// checks the outcome, the previous record's name, the line counts and the failure text. The shared
// fixture holds the folder: store() fills a database in order and compare() asks by id, so the ids
// in the tests rest on the order of storing. DiffIgnore.txt has to be in place before compare(),
// because without a usable one the expected outcome is NotCompared. The PrintTo overloads only
// shape what gtest prints.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Outcome = BackupChanges::Outcome;

// The expression is anchored and ends before the time, so it matches the first line of
// Configuration whatever time follows.
const QByteArray TimestampIgnored = "# timestamps\n^! Last configuration change at \n";

const QByteArray Configuration = "! Last configuration change at 10:00:00 UTC Mon Dec 14 2026\n"
                                 "hostname core-1\n"
                                 "interface Gi0/1\n"
                                 " description uplink\n"
                                 "!\n"
                                 "end\n";

// Takes the text by value because QByteArray::replace works in place; the constant passed in stays
// as it was. Every occurrence of `line` is replaced, and a `line` that does not occur leaves the
// text unchanged.
QByteArray With(QByteArray text, const QByteArray &line, const QByteArray &by)
{
    return text.replace(line, by);
}

// Built from Configuration, and Renamed from this one, so the three definitions have to stay in
// this order: constants in one file are initialized from top to bottom.
const QByteArray LaterTimestamp = With(Configuration, "10:00:00", "11:30:00");
// One line changed, one added: +2 −1.
const QByteArray Renamed =
    With(LaterTimestamp, "hostname core-1\n", "hostname core-2\nip name-server 192.0.2.53\n");

// Stays an aggregate so that cases can list records in braces; the default for `target` lets
// {name, text} stand alone.
struct Record {
    QByteArray name;
    QByteArray text;
    QByteArray target = {};  // empty: stored as before devices were noted, or by hand
};

struct PreviousCase {
    // Becomes the last part of the gtest name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    std::string name;
    std::vector<Record> records;  // stored in this order, ids from 1
    // The position in `records`, counted from 1: with three records, 3 is the one stored last.
    qint64 storedId;
    Outcome outcome;
    // Empty when FirstBackup is expected, as there is no record to name.
    QByteArray previousRecord;
    // Cases that leave out the counts expect 0 added and 0 removed, which also holds for
    // FirstBackup.
    int added = 0;
    int removed = 0;
};

void PrintTo(const PreviousCase &c, std::ostream *out)
{
    *out << c.name;
}

class BackupChangesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each starts with an empty CoreBackups. A test
    // that uses another database has to create it itself.
    BackupChangesTest() { folder.createBackupDb(QStringLiteral("CoreBackups")); }

    // Returns void because gtest's ASSERT_ macros leave the function with a plain return.
    void store(const std::vector<Record> &records, const QString &database = QStringLiteral("CoreBackups"))
    {
        for (const Record &record : records) {
            // Without a target the record is added to the database directly by the test folder;
            // with one it goes through StoreBackupRecord, which gets the device's address from the
            // task.
            if (record.target.isEmpty()) {
                folder.addBackup(database, record.name, record.text);
                continue;
            }
            ATTask task;
            // The task names the database with its extension, the rest of the fixture without:
            // "CoreBackups" becomes "CoreBackups.db" here.
            task.DbFileName = database.toUtf8() + ".db";
            task.TargetIp = record.target;
            const BackupStoreResult stored = StoreBackupRecord(folder.path(), task, record.name, record.text);
            ASSERT_TRUE(stored.status.done()) << stored.status.detail.toStdString();
        }
    }

    BackupChanges compare(qint64 storedId, const QString &database = QStringLiteral("CoreBackups"),
                          const QString &diffIgnoreFallbackFolder = {})
    {
        return CompareWithPreviousBackup(folder.path(), database, storedId, diffIgnoreFallbackFolder);
    }

    // What the volatile-line reader says about the folder's DiffIgnore.txt.
    QString ignoreFileProblem() const
    {
        try {
            // The result is dropped; only whether reading throws matters, and with what text.
            VolatileLines::FromFile(DiffIgnoreFilePath(folder.path()));
        } catch (const VolatileLinesError &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    TestFolder folder;
};

// BackupChangesTest is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PreviousBackup : public BackupChangesTest, public ::testing::WithParamInterface<PreviousCase> {};

TEST_P(PreviousBackup, IsTheLatestEarlierBackupAndVolatileLinesDoNotCount)
{
    const PreviousCase &c = GetParam();
    folder.write(QStringLiteral("DiffIgnore.txt"), TimestampIgnored);
    store(c.records);

    const BackupChanges changes = compare(c.storedId);

    // The failure text is streamed so that an unexpected NotCompared shows its reason.
    EXPECT_EQ(changes.outcome, c.outcome) << changes.failure.toStdString();
    EXPECT_EQ(changes.previousRecord, c.previousRecord);
    EXPECT_EQ(changes.diff.added, c.added);
    EXPECT_EQ(changes.diff.removed, c.removed);
    EXPECT_TRUE(changes.failure.isEmpty());
}

// Where a record must be passed over, it holds Renamed, so picking it by mistake would give
// Changed instead of Unchanged. In LaterBackupsAreNotPrevious records 1 and 4 hold Renamed, and
// only record 2 differs from record 3 by nothing but the timestamp. In Changed the timestamp
// differs too but is not counted: "hostname core-1" is removed, "hostname core-2" and the
// name-server line are added, hence 2 and 1. A record named just "Backup" counts as saved by hand.
INSTANTIATE_TEST_SUITE_P(
    Databases, PreviousBackup,
    ::testing::Values(
        PreviousCase{"FirstBackup", {{"Backup_2026-12-15 10:00:00", Configuration}}, 1, Outcome::FirstBackup, {}},
        PreviousCase{"OnlyRecordsSavedByHandBefore",
                     {{"core-1 before the upgrade", Configuration},
                      {"Backup", Renamed},
                      {"Backup_2026-12-15 10:00:00", Configuration}},
                     3,
                     Outcome::FirstBackup,
                     {}},
        PreviousCase{"OnlyTheTimestampChanged",
                     {{"Backup_2026-12-15 10:00:00", Configuration}, {"Backup_2026-12-15 11:30:00", LaterTimestamp}},
                     2,
                     Outcome::Unchanged,
                     "Backup_2026-12-15 10:00:00"},
        PreviousCase{"Changed",
                     {{"Backup_2026-12-15 10:00:00", Configuration}, {"Backup_2026-12-15 11:30:00", Renamed}},
                     2,
                     Outcome::Changed,
                     "Backup_2026-12-15 10:00:00",
                     2,
                     1},
        PreviousCase{"RecordSavedByHandInBetweenIsPassedOver",
                     {{"Backup_2026-12-15 10:00:00", Configuration},
                      {"lab copy", Renamed},
                      {"Backup_2026-12-15 11:30:00", LaterTimestamp}},
                     3,
                     Outcome::Unchanged,
                     "Backup_2026-12-15 10:00:00"},
        PreviousCase{"LaterBackupsAreNotPrevious",
                     {{"Backup_2026-12-15 09:00:00", Renamed},
                      {"Backup_2026-12-15 10:00:00", Configuration},
                      {"Backup_2026-12-15 11:30:00", LaterTimestamp},
                      {"Backup_2026-12-15 12:00:00", Renamed}},
                     3,
                     Outcome::Unchanged,
                     "Backup_2026-12-15 10:00:00"},
        PreviousCase{"OtherDevicesBackupInBetweenIsPassedOver",
                     {{"Backup_2026-12-15 10:00:00", Configuration, "192.0.2.1"},
                      {"Backup_2026-12-15 10:00:01", Renamed, "192.0.2.2"},
                      {"Backup_2026-12-15 11:30:00", LaterTimestamp, "192.0.2.1"}},
                     3,
                     Outcome::Unchanged,
                     "Backup_2026-12-15 10:00:00"},
        PreviousCase{"FirstBackupOfASecondDevice",
                     {{"Backup_2026-12-15 10:00:00", Configuration, "192.0.2.1"},
                      {"Backup_2026-12-15 10:00:01", Renamed, "192.0.2.2"}},
                     2,
                     Outcome::FirstBackup,
                     {}},
        PreviousCase{"BackupFromBeforeDevicesWereNotedWhileOneIsKnown",
                     {{"Backup_2026-12-15 10:00:00", Configuration},
                      {"Backup_2026-12-15 11:30:00", Renamed, "192.0.2.1"}},
                     2,
                     Outcome::Changed,
                     "Backup_2026-12-15 10:00:00",
                     2,
                     1},
        PreviousCase{"SameNameAsThePreviousStillCompares",
                     {{"Backup_2026-12-15 10:00:00", Configuration}, {"Backup_2026-12-15 10:00:00", Renamed}},
                     2,
                     Outcome::Changed,
                     "Backup_2026-12-15 10:00:00",
                     2,
                     1}),
    [](const auto &info) { return info.param.name; });

// A DiffIgnore.txt the comparison cannot use: nothing is compared, and the
// reader's own message says why.
struct IgnoreFileCase {
    std::string name;
    std::optional<QByteArray> contents;  // none: there is no such file
};

void PrintTo(const IgnoreFileCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnusableIgnoreFile : public BackupChangesTest, public ::testing::WithParamInterface<IgnoreFileCase> {};

TEST_P(UnusableIgnoreFile, ComparesNothingAndGivesTheReadersMessage)
{
    if (GetParam().contents)
        folder.write(QStringLiteral("DiffIgnore.txt"), *GetParam().contents);
    // These two texts really differ, so a comparison that went ahead would give Changed.
    store({{"Backup_2026-12-15 10:00:00", Configuration}, {"Backup_2026-12-15 11:30:00", Renamed}});
    // The expected text comes from the reader itself, run on the same file, so the test does not
    // repeat its wording.
    const QString problem = ignoreFileProblem();
    // Without this check an empty problem would match an empty failure below.
    ASSERT_FALSE(problem.isEmpty());

    const BackupChanges changes = compare(2);

    EXPECT_EQ(changes.outcome, Outcome::NotCompared);
    EXPECT_EQ(changes.failure, problem);
}

// BadExpression keeps a good expression before the one with the unclosed group, so a single bad
// line has to make the whole file unusable.
INSTANTIATE_TEST_SUITE_P(Files, UnusableIgnoreFile,
                         ::testing::Values(IgnoreFileCase{"BadExpression", TimestampIgnored + "^interface (Gi\n"},
                                           IgnoreFileCase{"Missing", std::nullopt}),
                         [](const auto &info) { return info.param.name; });

// Which DiffIgnore.txt the comparison reads: the program folder's own, else
// the fallback folder's, when one is given.
struct IgnoreFileChoiceCase {
    std::string name;
    std::optional<QByteArray> own;       // none: the program folder has no DiffIgnore.txt
    std::optional<QByteArray> fallback;  // none: the fallback folder has none
    // When false, compare() gets an empty folder name, even if `fallback` has contents.
    bool fallbackGiven;
    Outcome outcome;
    QString failureNames = {};  // NotCompared: the file the message names, relative to the test's folder
};

void PrintTo(const IgnoreFileChoiceCase &c, std::ostream *out)
{
    *out << c.name;
}

class IgnoreFileChoice : public BackupChangesTest, public ::testing::WithParamInterface<IgnoreFileChoiceCase> {};

TEST_P(IgnoreFileChoice, IsTheProgramFoldersOwnElseTheFallbacks)
{
    const IgnoreFileChoiceCase &c = GetParam();
    if (c.own)
        folder.write(QStringLiteral("DiffIgnore.txt"), *c.own);
    if (c.fallback)
        folder.write(QStringLiteral("beside the program/DiffIgnore.txt"), *c.fallback);
    // Makes the fallback folder exist in every case, so that in NeitherFolderHasOne only the file
    // is missing.
    QDir(folder.path()).mkpath(QStringLiteral("beside the program"));
    // The two differ only in the timestamp, so Unchanged proves that a file with the timestamp
    // expression was read and applied.
    store({{"Backup_2026-12-15 10:00:00", Configuration}, {"Backup_2026-12-15 11:30:00", LaterTimestamp}});

    const BackupChanges changes =
        compare(2, QStringLiteral("CoreBackups"), c.fallbackGiven ? folder.filePath("beside the program") : QString());

    EXPECT_EQ(changes.outcome, c.outcome) << changes.failure.toStdString();
    if (c.outcome == Outcome::NotCompared) {
        // The full path tells the two folders apart: both files are called DiffIgnore.txt.
        EXPECT_TRUE(changes.failure.contains(folder.filePath(c.failureNames))) << changes.failure.toStdString();
    }
}

// OwnFileWins gives the fallback an expression that cannot be used, so reading it would show as
// NotCompared. NoFallbackGiven puts a good file in the fallback folder but does not pass that
// folder on, so the failure has to name the program folder's file.
INSTANTIATE_TEST_SUITE_P(
    Files, IgnoreFileChoice,
    ::testing::Values(
        IgnoreFileChoiceCase{"OwnFileWins", TimestampIgnored, QByteArray("^interface (Gi\n"), true,
                             Outcome::Unchanged},
        IgnoreFileChoiceCase{"FallbackWhenTheFolderHasNone", std::nullopt, TimestampIgnored, true,
                             Outcome::Unchanged},
        IgnoreFileChoiceCase{"NoFallbackGiven", std::nullopt, TimestampIgnored, false, Outcome::NotCompared,
                             QStringLiteral("DiffIgnore.txt")},
        IgnoreFileChoiceCase{"NeitherFolderHasOne", std::nullopt, std::nullopt, true, Outcome::NotCompared,
                             QStringLiteral("beside the program/DiffIgnore.txt")}),
    [](const auto &info) { return info.param.name; });

TEST_F(BackupChangesTest, BackupsInTheDefaultDatabaseAreComparedWithBackupsNotSavedRecords)
{
    // A task may store into ConfDB, whose saved records sit in ConfigRecord under the same ids.
    folder.write(QStringLiteral("DiffIgnore.txt"), TimestampIgnored);
    // The saved records also carry names starting with "Backup_", so the name alone does not rule
    // them out. The first holds Renamed: taken as the previous backup, it would give Changed and
    // the name "Backup_saved 1".
    ASSERT_EQ(SaveConfigRecord(folder.path(), "Backup_saved 1", Renamed, {}).outcome, SaveOutcome::Saved);
    ASSERT_EQ(SaveConfigRecord(folder.path(), "Backup_saved 2", Configuration, {}).outcome, SaveOutcome::Saved);
    // Has to come before store(), and is expected to report Created although ConfDB already holds
    // saved records.
    ASSERT_EQ(CreateBackupDatabase(folder.path(), QStringLiteral("ConfDB")).outcome, BackupDatabaseOutcome::Created);
    store({{"Backup_2026-12-15 10:00:00", Configuration, "192.0.2.1"},
           {"Backup_2026-12-15 11:30:00", LaterTimestamp, "192.0.2.1"}},
          QStringLiteral("ConfDB"));

    const BackupChanges changes = compare(2, QStringLiteral("ConfDB"));

    EXPECT_EQ(changes.outcome, Outcome::Unchanged) << changes.failure.toStdString();
    EXPECT_EQ(changes.previousRecord, "Backup_2026-12-15 10:00:00");
}

TEST_F(BackupChangesTest, DatabaseThatCannotBeReadComparesNothingAndSaysWhich)
{
    // With a usable ignore file in place, the failure can only come from the database.
    folder.write(QStringLiteral("DiffIgnore.txt"), TimestampIgnored);

    const BackupChanges changes = compare(1, QStringLiteral("Missing"));

    EXPECT_EQ(changes.outcome, Outcome::NotCompared);
    // Only the beginning is fixed; the reason after the colon is left open.
    EXPECT_TRUE(changes.failure.startsWith(QStringLiteral("the database Missing can not be read: ")))
        << changes.failure.toStdString();
    // SQLite by default creates a missing file when it opens one for writing, so a comparison must
    // not leave an empty database behind.
    EXPECT_FALSE(folder.exists(QStringLiteral("ConfDB/Missing.db")));
}

}  // namespace
