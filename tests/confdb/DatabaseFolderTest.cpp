/*
 * Checks how database names and files in the ConfDB folder correspond, in both directions. Listing
 * turns directory entries into names, and the record and creation functions turn a name back into
 * a path, which must stay inside that folder.
 */
#include "TestFolder.h"

#include "confdb/BackupDatabase.h"
#include "confdb/DatabaseFolder.h"
#include "confdb/RecordOperations.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Leaves the order out of the comparison. It also drops duplicates, so the test checks the list's
// size separately.
QSet<QString> AsSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

TEST(ListConfigDatabasesTest, ListsEveryDbEntryCutBeforeItsFirstDot)
{
    TestFolder folder;
    folder.write("ConfDB/confdb.db", "");
    folder.write("ConfDB/R1.old.db", "");
    folder.write("ConfDB/.hidden.db", "");
    folder.write("ConfDB/notes.txt", "");
    folder.write("ConfDB/UPPER.DB", "");
    folder.write("ConfDB/ConfDB.db.bak", "");
    // A directory counts as an entry like a file, hence "archive" among the names.
    QDir(folder.path()).mkpath("ConfDB/archive.db");

    const QStringList names = ListConfigDatabases(folder.path());

    EXPECT_EQ(names.size(), 5) << names.join(',').toStdString();
    // ".hidden.db" has its first dot at the start and gives the empty name, and "R1.old.db" gives
    // "R1". UPPER.DB and notes.txt give none, as the ending must be ".db" in lower case.
    EXPECT_EQ(AsSet(names), (QSet<QString>{"ConfDB", "confdb", "R1", "", "archive"}));
}

TEST(ListConfigDatabasesTest, MissingFolderListsNothing)
{
    TestFolder folder(TestFolder::Bare);
    EXPECT_TRUE(ListConfigDatabases(folder.path()).isEmpty());
}

// A database name from outside (a script, a typed task database) must not lead out of the folder.
class NameOutsideFolder : public ::testing::TestWithParam<const char *> {};

TEST_P(NameOutsideFolder, OpensNothingAndCreatesNoFile)
{
    TestFolder folder;
    const QString name = QString::fromUtf8(GetParam());

    EXPECT_EQ(ListRecordNames(folder.path(), name).status.outcome, DbOutcome::OpenFailed);
    EXPECT_EQ(LoadConfigRecord(folder.path(), name, "r").status.outcome, DbOutcome::OpenFailed);
    EXPECT_EQ(DeleteConfigRecords(folder.path(), name, "r").status.outcome, DbOutcome::OpenFailed);
    EXPECT_EQ(CreateBackupDatabase(folder.path(), name).outcome, BackupDatabaseOutcome::OpenFailed);

    // Seen from ConfDB, "../escape" would land beside that folder and "sub/escape" in a subfolder,
    // so these are the two places to look.
    EXPECT_FALSE(folder.exists("escape.db"));
    EXPECT_FALSE(folder.exists("ConfDB/sub/escape.db"));
}

INSTANTIATE_TEST_SUITE_P(Names, NameOutsideFolder, ::testing::Values("../escape", "sub/escape", "/tmp/../escape"));

} // namespace
