#include "TestFolder.h"

#include "confdb/RecordOperations.h"

#include <QThread>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

struct LockedCase {
    const char *title;
    std::function<bool(const QString &folder)> operation;  // true when it did its work
};

std::ostream &operator<<(std::ostream &out, const LockedCase &c) { return out << c.title; }

// Another connection (a backup task) holds the default database's write lock for a
// second; the operation must wait for it instead of failing.
class LockedDatabase : public ::testing::TestWithParam<LockedCase> {};

TEST_P(LockedDatabase, OperationWaitsForTheLockAndSucceeds)
{
    TestFolder folder;
    ASSERT_EQ(SaveConfigRecord(folder.path(), "old", "old text", {}).outcome, SaveOutcome::Saved);

    RawDb other(folder.dbPath("ConfDB"));
    other.exec("BEGIN EXCLUSIVE; insert into ConfigRecord values (NULL,'other','other text',NULL);");
    std::thread releaser([&other] {
        QThread::msleep(1000);
        other.exec("COMMIT;");
    });

    const bool worked = GetParam().operation(folder.path());
    releaser.join();

    EXPECT_TRUE(worked);
    EXPECT_EQ(RawDb(folder.dbPath("ConfDB")).scalar("select count(*) from ConfigRecord where RecordName = 'other'"),
              "1");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LockedDatabase,
    ::testing::Values(
        LockedCase{"Save",
                   [](const QString &folder) {
                       return SaveConfigRecord(folder, "new", "new text", {}).outcome == SaveOutcome::Saved &&
                              LoadConfigRecord(folder, "ConfDB", "new").record.has_value();
                   }},
        LockedCase{"Delete",
                   [](const QString &folder) {
                       return DeleteConfigRecords(folder, "ConfDB", "old").deletedRows == 1;
                   }},
        LockedCase{"Load",
                   [](const QString &folder) {
                       const LoadResult loaded = LoadConfigRecord(folder, "ConfDB", "old");
                       return loaded.record && loaded.record->text == "old text";
                   }},
        LockedCase{"ListNames",
                   [](const QString &folder) {
                       const RecordNamesResult listed = ListRecordNames(folder, "ConfDB");
                       return listed.status.done() && listed.names == QList<QByteArray>{"old", "other"};
                   }}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
