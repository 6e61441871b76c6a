/*
 * Checks what RunAudit returns for a folder of backup databases: which records are taken, the
 * count of each rule, the number of unmet expectations, and what becomes of unreadable databases,
 * cancelling and bad rules. Each test starts from the databases that SetUp makes, R1 with two
 * records and S2 with one. The Audit helpers fill in the folder and the rules, and Lines turns a
 * result into text so that it can be compared whole.
 */
#include "TestFolder.h"

#include "analysis/AnalysisError.h"
#include "audit/FleetAudit.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Three rules but two expectations: "vlan" is counted and can never be unmet.
const QString Rules = QStringList{"[START]", "[IF KEYWORD = \"hostname\"]", "FIRST WORD", "EXPECT = 1",
                                  "[IF KEYWORD = \"telnet\"]", "EXPECT ABSENT", "[IF KEYWORD = \"vlan\"]", "[STOP]"}
                          .join('\n');

AuditResult Audit(const TestFolder &folder, AuditRequest request, const AuditTemplate &audited,
                  const AuditProgress &progress = {}, const std::atomic<bool> *cancel = nullptr)
{
    // The request is taken by value, so the caller's copy keeps its own folder and can be used
    // again.
    request.programFolder = folder.path();
    return RunAudit(request, audited, progress, cancel);
}

AuditResult Audit(const TestFolder &folder, AuditRequest request = {}, const AuditProgress &progress = {},
                  const std::atomic<bool> *cancel = nullptr)
{
    return Audit(folder, std::move(request), ReadAuditTemplate("rules.txt", Rules), progress, cancel);
}

// database, id, name, counts, unmet, failure as one line, for whole-result comparisons.
QStringList Lines(const AuditResult &result)
{
    QStringList lines;
    for (const AuditedRecord &r : result.records) {
        QStringList counts;
        for (const int32_t c : r.counts)
            counts << QString::number(c);
        // A record that was read has an empty failure, so its line ends in a blank: "R1 2 r1
        // [1,1,1] 1 ". The counts stand in the order of the rules.
        lines << QStringLiteral("%1 %2 %3 [%4] %5 %6")
                     .arg(r.database)
                     .arg(r.id)
                     .arg(QString::fromUtf8(r.name), counts.join(','))
                     .arg(r.unmet)
                     .arg(r.failure);
    }
    return lines;
}

class FleetAuditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The newer record of R1 contains telnet and the older does not, so taking the latest or
        // all records gives visibly different results.
        folder.createBackupDb("R1");
        folder.addBackup("R1", "r1", "hostname r1\nvlan 10\nvlan 20\n");
        folder.addBackup("R1", "r1", "hostname r1\ntransport input telnet\nvlan 10\n");
        folder.createBackupDb("S2");
        folder.addBackup("S2", "s2", "hostname s2\n");
    }

    TestFolder folder;
};

TEST_F(FleetAuditTest, LatestRecordOfEachDatabaseByDefault)
{
    AuditRequest request;
    // ConfDB is named but holds no record: it adds no line and is no failure.
    request.databases = {"R1", "S2", "ConfDB"};
    const AuditResult result = Audit(folder, request);
    EXPECT_EQ(Lines(result), (QStringList{"R1 2 r1 [1,1,1] 1 ", "S2 1 s2 [1,0,0] 0 "}));
    EXPECT_EQ(result.unmetCount(), 1);
    EXPECT_FALSE(result.allMet());
    EXPECT_EQ(result.audited.name, "rules.txt");
}

TEST_F(FleetAuditTest, EveryRecordWhenAsked)
{
    AuditRequest request;
    request.databases = {"R1"};
    request.allRecords = true;
    // Records come oldest first. Record 1 has one hostname, no telnet and two vlan lines, so
    // nothing is unmet; record 2 has one telnet line, which breaks EXPECT ABSENT.
    EXPECT_EQ(Lines(Audit(folder, request)), (QStringList{"R1 1 r1 [1,0,2] 0 ", "R1 2 r1 [1,1,1] 1 "}));
}

TEST_F(FleetAuditTest, EveryDatabaseOfTheFolderWhenNoneIsNamed)
{
    QStringList databases;
    for (const AuditedRecord &record : Audit(folder).records)
        databases << record.database;
    // Sorted so that the test does not depend on the order in which the databases are found.
    databases.sort();
    EXPECT_EQ(databases, (QStringList{"R1", "S2"}));  // ConfDB holds no record
}

TEST_F(FleetAuditTest, UnreadableDatabasesFailWithSqlitesWordsAndNoneIsMade)
{
    // 4096 bytes of x lack the header of an SQLite file, so the file exists but cannot be read as
    // a database.
    folder.write("ConfDB/Broken.db", QByteArray(4096, 'x'));
    AuditRequest request;
    request.databases = {"Broken", "Missing", "S2"};
    const AuditResult result = Audit(folder, request);
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[0].failure, "file is not a database");
    EXPECT_EQ(result.records[1].failure, "unable to open database file");
    // A database that fails takes one record of its own and does not stop the ones after it.
    EXPECT_TRUE(result.records[2].passed());
    EXPECT_EQ(result.failedCount(), 2);
    EXPECT_FALSE(result.allMet());
    // SQLite makes a missing file by default when it opens one, so an audit that opened databases
    // that way would leave an empty Missing.db behind.
    EXPECT_FALSE(folder.exists("ConfDB/Missing.db"));
}

TEST_F(FleetAuditTest, AllMetWhenEveryExpectationIs)
{
    AuditRequest request;
    request.databases = {"S2"};
    EXPECT_TRUE(Audit(folder, request).allMet());
}

TEST_F(FleetAuditTest, SameResultsWhateverTheWorkersAndThePrefilter)
{
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("D%1").arg(i);
        folder.createBackupDb(name);
        // The hostname line is repeated 0, 1 or 2 times in turn, so neighbouring databases differ
        // and a result put in the wrong place would show.
        folder.addBackup(name, "d", QByteArray("hostname d\n").repeated(i % 3) + "vlan 1\n");
    }
    AuditRequest one;
    one.workers = 1;
    one.allRecords = true;
    AuditRequest two = one;
    two.workers = 2;
    std::vector<int> heard;
    // The total is 11: eight new records and the three from SetUp. The list has no lock, so this
    // relies on progress being reported one call at a time, with rising numbers even for two
    // workers.
    const AuditResult parallel = Audit(folder, two, [&](int done, int total) {
        heard.push_back(done);
        EXPECT_EQ(total, 11);
    });
    EXPECT_EQ(Lines(parallel), Lines(Audit(folder, one)));
    AuditRequest unfiltered = two;
    unfiltered.selection = LineSelection::EveryLine;
    EXPECT_EQ(Lines(Audit(folder, unfiltered)), Lines(parallel));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(FleetAuditTest, CancelStopsAfterTheCurrentRecords)
{
    AuditRequest request;
    request.allRecords = true;
    request.workers = 1;
    std::atomic<bool> cancel{false};
    // The flag is raised while the first record is being reported. With a single worker no other
    // record is under way then, so exactly one of the three is in the result.
    const AuditResult result = Audit(folder, request, [&](int, int) { cancel = true; }, &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.records.size(), 1u);
    EXPECT_FALSE(result.allMet());
}

TEST_F(FleetAuditTest, TemplateWhoseRulesCannotRunIsRefusedBeforeAnyRecord)
{
    for (const QString &body : {QStringLiteral("[IF KEYWORD = \"a\"]\n[EXPRESSION = (]"),
                                QStringLiteral("[IF KEYWORD = \"a\"]\nCOLOR = red")}) {
        // The template is read inside the checked expression, so an AnalysisError from reading
        // counts as a refusal too. The first body has an unclosed group in its expression, the
        // second a colour that is no number.
        EXPECT_THROW(Audit(folder, {}, ReadAuditTemplate("t", "[START]\n" + body)), AnalysisError)
            << body.toStdString();
    }
}

} // namespace
