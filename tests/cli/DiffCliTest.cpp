/*
 * Runs the command line program's diff command on records stored in a folder made for the test and
 * checks exit status, standard output and standard error. The fixture fills the folder, since the
 * records and a DiffIgnore.txt have to be there when the program starts; diffBackups stores a pair
 * of records and then goes through diff, which adds the folder to the arguments. Status 0 stands
 * for no difference, 1 for a difference and 2 for trouble. The parameterized suites derive from
 * the same fixture, and one of them also pipes the output into patch to prove it applies.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// The expected headers below spell these names out, so a change of date here has to be made there
// too. Each name holds a blank and must stay one argument.
const QByteArray Monday = "Backup_2026-12-14 10:00:00";
const QByteArray Tuesday = "Backup_2026-12-15 10:00:00";

// A program folder with the backup database R1, for --folder.
class DiffCliTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the ids of the records in R1 start at 1
    // again and no test sees another's backups.
    DiffCliTest() { folder.createBackupDb("R1"); }

    CliRun diff(const QStringList &arguments)
    {
        return RunCli(QStringList{"diff", "--folder", folder.path()} + arguments);
    }

    // Two backups of R1, stored one after the other.
    CliRun diffBackups(const QByteArray &before, const QByteArray &after, const QStringList &options = {})
    {
        // A second call in one test adds both records again under the same names. The test that
        // does so passes the same contents, so it makes no difference which of them is compared.
        folder.addBackup("R1", Monday, before);
        folder.addBackup("R1", Tuesday, after);
        return diff(options + QStringList{"R1", Monday, Tuesday});
    }

    TestFolder folder;
};

// The first record ends its lines with CR LF, the second with LF and without a line end at the
// end. Both split into the same two lines, so neither the kind of line end nor a missing last one
// counts as a difference.
TEST_F(DiffCliTest, IdenticalRecordsPrintNothingAndExitZero)
{
    const CliRun run = diffBackups("hostname r1\r\ninterface Gi0/1\r\n", "hostname r1\ninterface Gi0/1");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(DiffCliTest, DifferentRecordsPrintTheUnifiedDiffNamingDatabaseAndRecord)
{
    const CliRun run = diffBackups("hostname r1\ninterface Gi0/1\n shutdown\n!\n",
                                   "hostname r1\ninterface Gi0/1\n no shutdown\n!\n");
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "--- R1/Backup_2026-12-14 10:00:00\n"
                                     "+++ R1/Backup_2026-12-15 10:00:00\n"
                                     "@@ -1,4 +1,4 @@\n"
                                     " hostname r1\n"
                                     " interface Gi0/1\n"
                                     "- shutdown\n"
                                     "+ no shutdown\n"
                                     " !\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(DiffCliTest, ContextOptionSetsTheUnchangedLinesAroundAChange)
{
    QByteArray before;
    for (int line = 1; line <= 9; ++line)
        before += "vlan " + QByteArray::number(line) + '\n';
    QByteArray after = before;
    // The line end belongs to the search text so that it matches the whole line; replace() changes
    // every occurrence, and here there is just the one.
    after.replace("vlan 5\n", "vlan 50\n");

    const CliRun run = diffBackups(before, after, {"--context", "1"});

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.endsWith("@@ -4,3 +4,3 @@\n vlan 4\n-vlan 5\n+vlan 50\n vlan 6\n")) << run.out.toStdString();
}

TEST_F(DiffCliTest, RecordsOfTwoDatabasesAreNamedEachWithItsDatabase)
{
    // The save command puts the record into ConfDB. Should it fail, the ASSERT ends the test here,
    // before diff could fail for a reason that has nothing to do with naming.
    const CliRun saved = RunCli({"save", "--folder", folder.path(), "core",
                                 folder.write("core.txt", "hostname core\n")});
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    folder.addBackup("R1", Tuesday, "hostname r1\n");

    const CliRun run = diff({"ConfDB", "core", "R1", Tuesday});

    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // The two checks stop at "@@ " and begin at " @@", so the line ranges between them are left
    // open and only the names and the changed lines are fixed.
    EXPECT_TRUE(run.out.startsWith("--- ConfDB/core\n+++ R1/Backup_2026-12-15 10:00:00\n@@ ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(" @@\n-hostname core\n+hostname r1\n")) << run.out.toStdString();
}

// Two backups that differ only in the timestamps a Cisco router writes.
const QByteArray StampedMonday = "Building configuration...\n"
                                 "\n"
                                 "Current configuration : 1024 bytes\n"
                                 "! Last configuration change at 09:12:44 UTC Mon Dec 14 2026 by admin\n"
                                 "! NVRAM config last updated at 09:12:50 UTC Mon Dec 14 2026 by admin\n"
                                 "hostname r1\n"
                                 "ntp clock-period 17179869\n";
// Differs from Monday's in the size, both stamps and the clock period, while hostname is the same.
// Whatever diff reports for this pair therefore comes from volatile lines alone.
const QByteArray StampedTuesday = "Building configuration...\n"
                                  "\n"
                                  "Current configuration : 1031 bytes\n"
                                  "! Last configuration change at 08:01:02 UTC Tue Dec 15 2026 by admin\n"
                                  "! NVRAM config last updated at 08:01:09 UTC Tue Dec 15 2026 by admin\n"
                                  "hostname r1\n"
                                  "ntp clock-period 17179870\n";

TEST_F(DiffCliTest, OnlyVolatileLinesDifferingCountsAsIdentical)
{
    // No DiffIgnore.txt is written into the folder here, so the result depends on the list that
    // lies beside the executable.
    const CliRun run = diffBackups(StampedMonday, StampedTuesday);
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(DiffCliTest, AllLinesShowsTheVolatileLinesToo)
{
    const CliRun run = diffBackups(StampedMonday, StampedTuesday, {"--all-lines"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("-! Last configuration change at 09:12:44")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("+ntp clock-period 17179870")) << run.out.toStdString();
}

// A folder's own list replaces the one shipped beside the executable.
TEST_F(DiffCliTest, ProgramFolderOwnIgnoreFileIsTheFilter)
{
    // The blank after "^" is part of the expression: it matches the indented " description old",
    // while "interface Gi0/1" is still compared.
    folder.write("DiffIgnore.txt", "# descriptions change all the time here\n^ description \n");

    const CliRun own = diffBackups("interface Gi0/1\n description old\n", "interface Gi0/1\n description new\n");
    EXPECT_EQ(own.status, 0) << own.out.toStdString() << own.err.toStdString();

    folder.addBackup("R1", "stamped 1", StampedMonday);
    folder.addBackup("R1", "stamped 2", StampedTuesday);
    // The folder's list has no expression for timestamps, so the pair that is identical under the
    // shipped list differs here. Were the two lists merged, the status would be 0.
    EXPECT_EQ(diff({"R1", "stamped 1", "stamped 2"}).status, 1);
}

struct TroubleCase {
    // Becomes the end of the test's name through the lambda given at the instantiation, so it has
    // to be unique in the suite and made of letters, digits and underscores.
    const char *title;
    QStringList arguments;  // after "diff --folder DIR"; R1 holds Monday and Tuesday
    const char *message;
};

// googletest prints the parameter of a failed test with this operator; without it the message
// would show the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const TroubleCase &c) { return out << c.title; }

class DiffCliTrouble : public DiffCliTest, public ::testing::WithParamInterface<TroubleCase> {};

// diff's status 2: nothing is compared, nothing printed, no database made.
TEST_P(DiffCliTrouble, ExitsTwoWithTheMessageAndMakesNothing)
{
    folder.addBackup("R1", Monday, "hostname r1\n");
    folder.addBackup("R1", Tuesday, "hostname r2\n");
    // SQLite opens an empty file as a database without tables, which is what brings the NoTable
    // case to the "no such table" message instead of a failure to open.
    folder.write("ConfDB/NoTable.db", {});
    // Taken after the set-up and before the run. Opening a database that is missing, such as Typo,
    // can create its file, and the second listing would then hold one name more.
    const QStringList databasesBefore = QDir(folder.filePath("ConfDB")).entryList(QDir::Files);

    const CliRun run = diff(GetParam().arguments);

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    EXPECT_EQ(QDir(folder.filePath("ConfDB")).entryList(QDir::Files), databasesBefore);
}

// Three names are a database and two of its records, four are two pairs of database and record;
// two or five fit neither and get the usage. R1 holds the ids 1 and 2 here, so id 9 is missing.
INSTANTIATE_TEST_SUITE_P(
    Errors, DiffCliTrouble,
    ::testing::Values(
        TroubleCase{"MissingFirstRecord", {"R1", "Backup_gone", Tuesday},
                    "Configuration record Backup_gone is not in database R1!"},
        TroubleCase{"MissingSecondRecord", {"R1", Monday, "Backup_gone"},
                    "Configuration record Backup_gone is not in database R1!"},
        TroubleCase{"MissingDatabase", {"R1", Monday, "Typo", Tuesday}, "Configuration database Typo can not be used!"},
        TroubleCase{"DatabaseWithoutTable", {"NoTable", "a", "b"},
                    "Configuration database NoTable can not be used! no such table: BackupData"},
        TroubleCase{"NameOutsideFolder", {"../R1", Monday, Tuesday}, "Configuration database ../R1 can not be used!"},
        TroubleCase{"OneRecordOnly", {"R1", Monday}, "usage: tessaly-cli diff"},
        TroubleCase{"FiveNames", {"R1", Monday, "R1", Tuesday, "R1"}, "usage: tessaly-cli diff"},
        TroubleCase{"NegativeContext", {"--context", "-1", "R1", Monday, Tuesday}, "usage: tessaly-cli diff"},
        TroubleCase{"ContextNoNumber", {"--context", "all", "R1", Monday, Tuesday}, "usage: tessaly-cli diff"},
        TroubleCase{"OptionNotTaken", {"--long", "R1", Monday, Tuesday},
                    "tessaly-cli: unknown option \"--long\"\nusage: tessaly-cli diff"},
        TroubleCase{"MissingId", {"--id", "1", "--id", "9", "R1"}, "Configuration record with id 9 is not in database R1!"},
        TroubleCase{"OneId", {"--id", "1", "R1"}, "--id is given twice, for each record, or not at all"},
        TroubleCase{"IdNotANumber", {"--id", "1", "--id", "x", "R1"}, "--id needs a record id, not \"x\""},
        TroubleCase{"FormatWithoutStat", {"--format", "json", "R1", Monday, Tuesday}, "--format is for --stat"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(DiffCliTest, BadExpressionInTheIgnoreFileIsToldWithItsLineAndStopsTheComparison)
{
    folder.write("DiffIgnore.txt", "# timestamps\n\n^! Last (change\n");

    const CliRun run = diffBackups("a\n", "b\n");

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("DiffIgnore.txt")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("line 3")) << run.err.toStdString();

    // With --all-lines the list is not needed, so the same bad file no longer stops the
    // comparison.
    const CliRun unfiltered = diffBackups("a\n", "b\n", {"--all-lines"});
    EXPECT_EQ(unfiltered.status, 1) << unfiltered.err.toStdString();
}

struct PatchCase {
    const char *title;
    QByteArray before;
    QByteArray after;
    QStringList options;
    QByteArray diff;     // from the hunks on
    // Not the same as "after" when lines are hidden: a hidden change is not in the diff, so patch
    // leaves the first record's line. In the first case "! at 1" stays although "after" has "! at
    // 3".
    QByteArray patched;  // the first record after patch applied the diff
};

std::ostream &operator<<(std::ostream &out, const PatchCase &c) { return out << c.title; }

class DiffCliPatch : public DiffCliTest, public ::testing::WithParamInterface<PatchCase> {};

// Lines of the stamp "! at" are volatile here.
TEST_P(DiffCliPatch, PatchAppliesTheDiffToTheFirstRecord)
{
    folder.write("DiffIgnore.txt", "^! at \n");
    Scratch scratch;
    const QString first = scratch.write("first.txt", GetParam().before);

    const CliRun run = diffBackups(GetParam().before, GetParam().after, GetParam().options);
    ASSERT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.out.mid(run.out.indexOf("@@")).toStdString(), GetParam().diff.toStdString());

    QProcess patch;
    // Naming the input file makes patch ignore the names in the headers, which are records and not
    // files. --output leaves first.txt as it is, and --force keeps patch from asking questions
    // nobody would answer.
    patch.start("patch", {"--silent", "--force", "--output", scratch.path("patched.txt"), first});
    patch.write(run.out);
    // patch reads the diff until its input ends. Without this it would wait for more, and
    // waitForFinished would give up after 60 seconds.
    patch.closeWriteChannel();
    ASSERT_TRUE(patch.waitForFinished(60000));
    EXPECT_EQ(patch.exitCode(), 0) << patch.readAll().toStdString();
    QFile patched(scratch.path("patched.txt"));
    ASSERT_TRUE(patched.open(QIODevice::ReadOnly));
    // patch also exits with 0 when a hunk only fits at an offset, so wrong line numbers could pass
    // unless the text is compared as well.
    EXPECT_EQ(patched.readAll().toStdString(), GetParam().patched.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    VolatileAndRealChanges, DiffCliPatch,
    ::testing::Values(
        PatchCase{"HiddenLinesInsideAHunkAreContext",
                  "hostname r1\n! at 1\ninterface Gi0/1\n! at 2\n shutdown\n!\n",
                  "hostname r1\n! at 3\ninterface Gi0/1\n! at 4\n no shutdown\n!\n",
                  {},
                  "@@ -1,6 +1,6 @@\n hostname r1\n ! at 1\n interface Gi0/1\n ! at 2\n- shutdown\n+ no shutdown\n !\n",
                  "hostname r1\n! at 1\ninterface Gi0/1\n! at 2\n no shutdown\n!\n"},
        PatchCase{"LaterHunkStartsWhereTheEarlierLeftIt",
                  "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n",
                  "a\nx\ny\nb\nc\nd\ne\nf\ng\nh\ni\n! at 9\nj\n",
                  {"--context", "1"},
                  "@@ -1,2 +1,4 @@\n a\n+x\n+y\n b\n@@ -10,2 +12,1 @@\n j\n-k\n",
                  "a\nx\ny\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"},
        PatchCase{"OnlyRemoved",
                  "a\n! at 1\nb\nc\n",
                  "a\nc\n",
                  {"--context", "0"},
                  "@@ -3,1 +2,0 @@\n-b\n",
                  "a\n! at 1\nc\n"},
        PatchCase{"AllLines",
                  "a\n! at 1\nb\n",
                  "a\n! at 2\nB\n",
                  {"--all-lines"},
                  "@@ -1,3 +1,3 @@\n a\n-! at 1\n-b\n+! at 2\n+B\n",
                  "a\n! at 2\nB\n"}),
    [](const auto &info) { return std::string(info.param.title); });

// A lone CR ends a line as in the pane, so line numbers agree with search and the window.
TEST_F(DiffCliTest, LoneCrEndsALine)
{
    const CliRun run = diffBackups("a\rb\rc\r", "a\rB\rc\r", {"--all-lines"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // Three lines with a change in the second. If a lone CR did not end a line, the whole record
    // would be one line and the hunk would read 1,1.
    EXPECT_EQ(run.out.mid(run.out.indexOf("@@")).toStdString(), "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n");
}

struct StatCase {
    const char *title;
    QStringList options;
    QByteArray out;
};

std::ostream &operator<<(std::ostream &out, const StatCase &c) { return out << c.title; }

class DiffCliStat : public DiffCliTest, public ::testing::WithParamInterface<StatCase> {};

// Records by id (1: Monday, 2: Tuesday), with only the counts printed.
TEST_P(DiffCliStat, CountsTheDifferenceOfRecordsById)
{
    // b becomes B and d is new: 2 lines added, 1 removed. Only c lies between the two changes, so
    // they share one hunk.
    folder.addBackup("R1", Monday, "a\nb\nc\n");
    folder.addBackup("R1", Tuesday, "a\nB\nc\nd\n");
    const CliRun run = diff(GetParam().options + QStringList{"--stat", "--id", "1", "--id", "2", "R1"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), GetParam().out.toStdString());
}

// The tab-separated columns are added, removed, hunks and the two records. Tsv gives the format as
// an argument of its own and Json joined with "=", so both spellings are covered.
INSTANTIATE_TEST_SUITE_P(
    Formats, DiffCliStat,
    ::testing::Values(StatCase{"Text", {}, "2 lines added, 1 lines removed, in 1 hunks\n"},
                      StatCase{"Tsv", {"--format", "tsv"}, "2\t1\t1\tR1/#1\tR1/#2\n"},
                      StatCase{"Json", {"--format=json"},
                               "{\n    \"added\": 2,\n    \"first\": \"R1/#1\",\n    \"hunks\": 1,\n"
                               "    \"removed\": 1,\n    \"second\": \"R1/#2\"\n}\n"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(DiffCliTest, IdsNameTheRecordsInTheHeaders)
{
    folder.addBackup("R1", Monday, "a\n");
    folder.addBackup("R1", Monday, "b\n");
    // Both records bear the same name, so only the ids tell them apart. Id 2 comes first, which
    // makes b the removed line and a the added one.
    const CliRun run = diff({"--id", "2", "--id", "1", "R1"});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "--- R1/#2\n+++ R1/#1\n@@ -1,1 +1,1 @@\n-b\n+a\n");
}

} // namespace
