/*
 * Drives the record commands of tessaly-cli (save, records, show, search, delete, databases)
 * against a temporary program folder and checks exit status, stdout and stderr. Records get there
 * either through the program's own save command or directly through the folder helper, which can
 * also store bytes and names that a command line could not easily carry. The expected statuses
 * follow one pattern: 0 for success, 1 when the data asked for is missing or unusable, 2 for a
 * wrong call or a search that was stopped. Parameter tables cover the failures, and each of their
 * tests splits the command off the row before running it.
 */
#include "CliRun.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// A program folder for --folder, with the scratch files of one test beside it.
class RecordCliTest : public ::testing::Test {
protected:
    // Puts --folder straight after the command and before the caller's arguments, so a "--" among
    // those cannot turn it into a plain name.
    CliRun run(const QString &command, QStringList arguments)
    {
        return RunCli(QStringList{command, "--folder", folder.path()} + arguments);
    }

    // A record saved through the command line as a test's set-up, from a scratch file of that name.
    ::testing::AssertionResult saved(const QString &name, const QString &fileName, const QByteArray &text)
    {
        // Leaves the scratch file in place, so a test can use it again through scratch.path() with
        // the same file name.
        const CliRun save = run("save", {name, scratch.write(fileName, text)});
        if (save.status == 0)
            return ::testing::AssertionSuccess();
        // Returned rather than asserted here, so that ASSERT_TRUE in the test stops that test and
        // shows the program's own message.
        return ::testing::AssertionFailure() << "saving " << name.toStdString() << " exited with " << save.status
                                             << ": " << save.err.toStdString();
    }

    TestFolder folder;
    Scratch scratch;
};

TEST_F(RecordCliTest, SavedRecordIsListedShownExactlyAndDeleted)
{
    // The length is given because the third byte is zero and would end a C string: 3 bytes, 7
    // letters and 2 bytes make 12.
    const QByteArray picture("\xFF\xD8\x00picture\xFF\xD9", 12);
    // A UTF-8 byte order mark, CR LF endings and a TAB, to see which of them survive saving.
    const QString config = scratch.write("c.txt", "\xEF\xBB\xBFhostname r1\r\n\tinterface Gi0/1\r\n");

    const CliRun saved = run("save", {"core 1", config, "--picture", scratch.write("map.jpg", picture)});
    EXPECT_EQ(saved.status, 0) << saved.err.toStdString();
    EXPECT_EQ(saved.out, "Configuration record core 1 has been saved!\n");

    EXPECT_EQ(run("databases", {}).out, "ConfDB\n");
    EXPECT_EQ(run("records", {"ConfDB"}).out, "core 1\n");

    // The text goes to stdout and the picture to the named file, so one call checks both.
    const CliRun shown = run("show", {"ConfDB", "core 1", "--picture", scratch.path("out.jpg")});
    EXPECT_EQ(shown.status, 0);
    // The byte order mark is gone, while the TAB and both CR LF endings are kept.
    EXPECT_EQ(shown.out, "hostname r1\r\n\tinterface Gi0/1\r\n");
    QFile written(scratch.path("out.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), picture);

    const CliRun deleted = run("delete", {"ConfDB", "core 1"});
    EXPECT_EQ(deleted.status, 0);
    EXPECT_EQ(deleted.out, "Record core 1 has been deleted!\n");
    // An existing database without records lists as empty output, not as an error.
    EXPECT_EQ(run("records", {"ConfDB"}).out, "");
}

TEST_F(RecordCliTest, FreshProgramFolderGetsItsDefaultDatabase)
{
    // The fixture's own folder would not do here, as this test needs one that has not been set up.
    TestFolder fresh(TestFolder::Bare);
    const CliRun listed = RunCli({"databases", "--folder", fresh.path()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "ConfDB\n");
}

TEST_F(RecordCliTest, ShowGivesStoredBytesAsTheyAreWhileListsAreUtf8)
{
    folder.createBackupDb("R1");
    // E9 alone is "é" in Latin-1 but not valid UTF-8, in the name as well as in the text.
    folder.addBackup("R1", "caf\xE9", "caf\xE9 interface\n");

    // Each invalid byte is printed as EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD.
    EXPECT_EQ(run("records", {"R1"}).out, "caf\xEF\xBF\xBD\n");
    EXPECT_EQ(run("search", {"interface", "R1"}).out, "R1.db\tcaf\xEF\xBF\xBD\t1\tcaf\xEF\xBF\xBD interface\n");

    // A second record with a plain ASCII name, so that show can be given the name as an argument
    // while the text still holds the odd byte.
    folder.addBackup("R1", "latin", "caf\xE9\n");
    EXPECT_EQ(run("show", {"R1", "latin"}).out, "caf\xE9\n");
}

// Scripts find consecutive backups by id: stored order, repeated names apart, sizes in stored bytes.
TEST_F(RecordCliTest, LongListingGivesIdNameAndBytesInStoredOrder)
{
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_2", "two\r\n");
    // "%1" is a placeholder to QString::arg, so a name pasted into a format string and filled in
    // again would come out changed.
    folder.addBackup("R1", "Backup_1 %1", "caf\xE9\n");
    folder.addBackup("R1", "Backup_2", "");
    folder.addBackup("R1", "gone", "x");
    // Id 4 is removed while it is the newest, and the next record must still get 5: ids are not
    // handed out again.
    RawDb(folder.dbPath("R1")).exec("delete from BackupData where RecordName = 'gone';");
    folder.addBackup("R1", "Backup_3", "caf\xC3\xA9\n");

    const CliRun listed = run("records", {"--long", "R1"});

    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    // Sizes count bytes, not characters: "café" with a line feed takes 5 bytes in Latin-1 and 6 in
    // UTF-8. "two" with CR LF takes 5, and an empty record is listed with 0.
    EXPECT_EQ(listed.out, "1\tBackup_2\t5\n2\tBackup_1 %1\t5\n3\tBackup_2\t0\n5\tBackup_3\t6\n");
}

TEST_F(RecordCliTest, NamesWithTabsLineBreaksAndBackslashesStayOneFieldOfOneRow)
{
    folder.createBackupDb("R1");
    // The name already contains a backslash followed by a letter. It has to be doubled in the
    // output, or it could not be told from an escape such as the one for TAB.
    folder.addBackup("R1", "core\tsw\r\n1\\a", "interface Gi0/1\n");

    EXPECT_EQ(run("records", {"--long", "R1"}).out, "1\tcore\\tsw\\r\\n1\\\\a\t16\n");
    EXPECT_EQ(run("records", {"R1"}).out, "core\\tsw\\r\\n1\\\\a\n");
    EXPECT_EQ(run("search", {"Gi0", "R1"}).out, "R1.db\tcore\\tsw\\r\\n1\\\\a\t1\tinterface Gi0/1\n");
}

TEST_F(RecordCliTest, LongListingOfTheDefaultDatabaseCountsTheSavedBytes)
{
    ASSERT_TRUE(saved("core", "c.txt", "hostname core\r\n"));
    // The option comes after the database name here, so options are accepted on either side of it.
    // The size is 13 characters plus CR LF, which is 15.
    EXPECT_EQ(run("records", {"ConfDB", "--long"}).out, "1\tcore\t15\n");
}

TEST_F(RecordCliTest, NamesWithQuotesPercentSignsAndLeadingDashesAreJustNames)
{
    const QString config = scratch.write("c.txt", "text\n");
    // Quotes matter to SQL, percent signs to format strings and leading dashes to option parsing;
    // none of them may change the stored name.
    for (const QString &name : {QStringLiteral("50% \"core\""), QStringLiteral("it's"), QStringLiteral("--folder")}) {
        // After "--" nothing is read as an option, which is what lets a record be called
        // "--folder".
        EXPECT_EQ(run("save", {"--", name, config}).status, 0) << name.toStdString();
        const CliRun shown = run("show", {"--", "ConfDB", name});
        EXPECT_EQ(shown.status, 0) << name.toStdString();
        EXPECT_EQ(shown.out, "text\n");
    }
    EXPECT_EQ(run("records", {"ConfDB"}).out, "50% \"core\"\nit's\n--folder\n");
}

TEST_F(RecordCliTest, SearchPrintsOneTabSeparatedLinePerHit)
{
    ASSERT_TRUE(saved("core", "a.txt", "hostname core\ninterface Gi0/1\n"));
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup_1", "INTERFACE Te1/1\tx");

    const CliRun insensitive = run("search", {"interface", "R1", "ConfDB"});
    EXPECT_EQ(insensitive.status, 0);
    // Rows follow the order of the databases on the command line, so R1 comes before ConfDB
    // although a sorted list would put it last.
    EXPECT_EQ(insensitive.out, "R1.db\tBackup_1\t1\tINTERFACE Te1/1\\tx\nConfDB.db\tcore\t2\tinterface Gi0/1\n");

    const CliRun sensitive = run("search", {"--case-sensitive", "interface", "R1", "ConfDB"});
    EXPECT_EQ(sensitive.out, "ConfDB.db\tcore\t2\tinterface Gi0/1\n");
}

TEST_F(RecordCliTest, SearchThatStopsPrintsTheRowsBeforeAndTellsWhy)
{
    ASSERT_TRUE(saved("core", "a.txt", "interface Gi0/1\n"));
    // Plain text under a database name: the file exists but cannot be read as a database.
    folder.write("ConfDB/Bad.db", "no database");

    // ConfDB is named again after the bad database. Its row must appear only once, which shows
    // that the search really stopped and did not skip ahead.
    const CliRun stopped = run("search", {"interface", "ConfDB", "Bad", "ConfDB"});

    EXPECT_EQ(stopped.status, 2);
    // Hits found before the stop are still printed, so a script has to look at the status to know
    // that the list is incomplete.
    EXPECT_EQ(stopped.out, "ConfDB.db\tcore\t1\tinterface Gi0/1\n");
    EXPECT_TRUE(stopped.err.startsWith("tessaly-cli: Database Bad.db can not be searched, the search stopped there!"))
        << stopped.err.toStdString();
}

struct FailureCase {
    const char *title;
    QStringList arguments;  // "CONFIG" and "EMPTY" stand for a configuration file and an empty one
    // 1 for a request that was understood but could not be met, 2 for one that breaks the
    // command's usage.
    int status;
    const char *message;
};

std::ostream &operator<<(std::ostream &out, const FailureCase &c) { return out << c.title; }

class RecordCliFailure : public RecordCliTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RecordCliFailure, PrintsTheMessageOnStderrAndNothingOnStdout)
{
    // Gives each row a ConfDB with the record "core" and leaves c.txt behind for the CONFIG
    // placeholder, so it has to come before the loop.
    ASSERT_TRUE(saved("core", "c.txt", "interface Gi0/1\n"));
    // SQLite opens an empty file as a database without tables, so the error appears only when
    // BackupData is queried.
    folder.write("ConfDB/NoTable.db", {});
    QStringList arguments = GetParam().arguments;
    const QString command = arguments.takeFirst();
    for (QString &argument : arguments) {
        if (argument == "CONFIG")
            argument = scratch.path("c.txt");
        else if (argument == "EMPTY")
            argument = scratch.write("empty.txt", "");
    }

    const CliRun failed = run(command, arguments);

    EXPECT_EQ(failed.status, GetParam().status);
    // Errors must not reach stdout, where a script would take them for data.
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains(GetParam().message)) << failed.err.toStdString();
}

// SaveEmptyText passes an empty name as well, and the message about the document shows that the
// text is checked before the name. SaveEmptyName therefore needs a file with content to reach the
// second check. "vlan" does not occur in the saved "interface Gi0/1", so that search ends without
// hits and with status 1.
INSTANTIATE_TEST_SUITE_P(
    Errors, RecordCliFailure,
    ::testing::Values(
        FailureCase{"SaveEmptyText", {"save", "", "EMPTY"}, 1, "Configuration document null or error!"},
        FailureCase{"SaveEmptyName", {"save", "", "CONFIG"}, 1, "Configuration record name null or error!"},
        FailureCase{"SaveUnreadableConfig", {"save", "n", "/nonexistent/c.txt"}, 1, "/nonexistent/c.txt"},
        FailureCase{"ShowMissingRecord", {"show", "ConfDB", "gone"}, 1,
                    "Configuration record gone is not in database ConfDB!"},
        FailureCase{"DeleteMissingRecord", {"delete", "ConfDB", "gone"}, 1,
                    "Configuration record gone is not in database ConfDB!"},
        FailureCase{"RecordsWithoutTable", {"records", "NoTable"}, 1,
                    "Configuration database NoTable can not be used! no such table: BackupData"},
        FailureCase{"RecordsLongWithoutTable", {"records", "--long", "NoTable"}, 1,
                    "Configuration database NoTable can not be used! no such table: BackupData"},
        FailureCase{"NameOutsideFolder", {"records", "../Nope"}, 1,
                    "Configuration database does not exit or an error occured!"},
        FailureCase{"NoSearchResults", {"search", "vlan", "ConfDB"}, 1, "No search results!"},
        FailureCase{"SearchWithoutDatabase", {"search", "vlan"}, 2, "usage: tessaly-cli search"},
        FailureCase{"OptionNotTaken", {"records", "--picture", "x", "ConfDB"}, 2, "usage: tessaly-cli records"},
        FailureCase{"MissingRecordArgument", {"show", "ConfDB"}, 2, "usage: tessaly-cli show"}),
    [](const auto &info) { return std::string(info.param.title); });

// Compared with the program's output as it stands, so a change of the wording there has to be made
// here too.
constexpr const char *NotOpened = "Configuration database does not exit or an error occured!";

struct MissingDatabaseCase {
    const char *title;
    QStringList arguments;
    const char *message;
    // Search is the exception with 2, because a database it cannot open stops it like any other
    // unreadable one.
    int status = 1;
};

std::ostream &operator<<(std::ostream &out, const MissingDatabaseCase &c) { return out << c.title; }

class MissingDatabase : public RecordCliTest, public ::testing::WithParamInterface<MissingDatabaseCase> {};

// A mistyped database name is told as one that cannot be read, and reading it makes no file.
TEST_P(MissingDatabase, IsToldAndLeftUnmade)
{
    QStringList arguments = GetParam().arguments;
    const QString command = arguments.takeFirst();

    const CliRun failed = run(command, arguments);

    EXPECT_EQ(failed.status, GetParam().status);
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains(GetParam().message)) << failed.err.toStdString();
    // SQLite creates a missing file when it opens a database with its default flags, so a mere
    // read could leave an empty Typo.db behind, which would then show up in the list of databases.
    EXPECT_FALSE(folder.exists("ConfDB/Typo.db"));
    EXPECT_EQ(run("databases", {}).out, "ConfDB\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MissingDatabase,
    ::testing::Values(
        MissingDatabaseCase{"Records", {"records", "Typo"}, NotOpened},
        MissingDatabaseCase{"RecordsLong", {"records", "--long", "Typo"}, NotOpened},
        MissingDatabaseCase{"Show", {"show", "Typo", "core"}, NotOpened},
        MissingDatabaseCase{"Delete", {"delete", "Typo", "core"}, NotOpened},
        MissingDatabaseCase{"Search", {"search", "interface", "Typo"},
                            "Database Typo.db can not be searched, the search stopped there!", 2}),
    [](const auto &info) { return std::string(info.param.title); });

// Names repeat; ids do not. Id 2 is the second of two records named alike.
TEST_F(RecordCliTest, ShowAndDeleteTakeARecordById)
{
    folder.createBackupDb("R1");
    folder.addBackup("R1", "Backup", "first\n");
    folder.addBackup("R1", "Backup", "second\n");

    // The option is written once as "--id=2" and below as "--id 2"; both forms must work. With an
    // id the database is the only name given.
    const CliRun shown = run("show", {"--id=2", "R1"});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.out, "second\n");

    const CliRun deleted = run("delete", {"--id", "2", "R1"});
    EXPECT_EQ(deleted.status, 0) << deleted.err.toStdString();
    EXPECT_EQ(deleted.out, "Record with id 2 has been deleted!\n");
    // The record of the same name with id 1 must survive; "first" and its line feed make 6 bytes.
    EXPECT_EQ(run("records", {"--long", "R1"}).out, "1\tBackup\t6\n");

    // The id does not pass on to the remaining record, so asking for it again fails instead of
    // showing another text.
    const CliRun gone = run("show", {"--id", "2", "R1"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "tessaly-cli: Configuration record with id 2 is not in database R1!\n");
}

TEST_F(RecordCliTest, SaveGivesTheIdThatShowTakes)
{
    ASSERT_TRUE(saved("first", "a.txt", "a\n"));
    const CliRun save = run("save", {"--print-id", "second", scratch.write("b.txt", "b\n")});
    EXPECT_EQ(save.status, 0) << save.err.toStdString();
    // With --print-id the bare number takes the place of the usual confirmation, so a script can
    // read it. It is 2 because "first" already took id 1.
    EXPECT_EQ(save.out, "2\n");
    // The line feed is trimmed off before the output is passed back as an argument.
    EXPECT_EQ(run("show", {"--id", save.out.trimmed(), "ConfDB"}).out, "b\n");
}

TEST_F(RecordCliTest, QuietDeletePrintsNothing)
{
    ASSERT_TRUE(saved("core", "a.txt", "a\n"));
    const CliRun deleted = run("delete", {"-q", "ConfDB", "core"});
    EXPECT_EQ(deleted.status, 0);
    EXPECT_TRUE(deleted.out.isEmpty());
    // An empty stdout alone could also mean that nothing happened, so the listing proves the
    // deletion.
    EXPECT_EQ(run("records", {"ConfDB"}).out, "");
}

TEST_F(RecordCliTest, DatabasesAreListedSorted)
{
    // Created out of order, so that a listing in order of creation would fail.
    for (const char *name : {"b-core", "Z", "a-edge", "R2", "R10"})
        folder.createBackupDb(name);
    // Plain comparison by character code: capitals come before small letters, and "R10" before
    // "R2" because "1" is less than "2".
    EXPECT_EQ(run("databases", {}).out, "ConfDB\nR10\nR2\nZ\na-edge\nb-core\n");
}

// A mistyped --folder is a mistake to be told, not an empty list nor a folder to make.
TEST_F(RecordCliTest, MissingProgramFolderIsAUsageErrorOfEveryRecordCommand)
{
    // Only the path is formed; the folder must not exist, neither now nor after the commands.
    const QString missing = folder.filePath("nope");
    // The file for save really exists, so the missing folder is the only thing that can go wrong.
    const QList<QStringList> commands{{"databases"},         {"records", "ConfDB"},
                                      {"show", "ConfDB", "a"}, {"save", "a", scratch.write("a.txt", "a\n")},
                                      {"delete", "ConfDB", "a"}, {"diff", "ConfDB", "a", "b"}};
    for (QStringList arguments : commands) {
        const QString command = arguments.takeFirst();
        // Calls RunCli itself, because the fixture's run() would put in the existing folder.
        const CliRun run = RunCli(QStringList{command, "--folder", missing} + arguments);
        EXPECT_EQ(run.status, 2) << command.toStdString();
        // The whole of stderr is compared, so unlike the errors in the table below no usage text
        // may follow.
        EXPECT_EQ(run.err, "tessaly-cli: " + missing.toUtf8() + ": no such program folder\n") << command.toStdString();
    }
    EXPECT_FALSE(folder.exists("nope"));
}

struct UsageCase {
    const char *title;
    QStringList arguments;  // after the command and --folder DIR
    QByteArray problem;     // the first line of the message
};

std::ostream &operator<<(std::ostream &out, const UsageCase &c) { return out << c.title; }

class RecordCliUsage : public RecordCliTest, public ::testing::WithParamInterface<UsageCase> {};

// A usage error names what it could not use.
TEST_P(RecordCliUsage, NamesTheArgument)
{
    QStringList arguments = GetParam().arguments;
    const QString command = arguments.takeFirst();
    const CliRun failed = run(command, arguments);
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(failed.out.isEmpty());
    // Matching from the start up to "usage: " checks that the problem fills exactly the first line
    // and that the usage text follows it.
    EXPECT_TRUE(failed.err.startsWith("tessaly-cli: " + GetParam().problem + "\nusage: ")) << failed.err.toStdString();
}

// "--lon" shows that shortened option names are not completed. In IdAndName the id already selects
// the record, which leaves "a" as one argument too many. "-q" is known to delete but not to
// records, so each command accepts only its own options.
INSTANTIATE_TEST_SUITE_P(
    Errors, RecordCliUsage,
    ::testing::Values(UsageCase{"UnknownOption", {"records", "--lon", "ConfDB"}, "unknown option \"--lon\""},
                      UsageCase{"FlagWithValue", {"records", "--long=yes", "ConfDB"}, "option \"--long\" takes no value"},
                      UsageCase{"ValueMissing", {"show", "ConfDB", "a", "--picture"}, "option \"--picture\" needs a value"},
                      UsageCase{"ExtraName", {"records", "ConfDB", "R1"}, "unexpected argument \"R1\""},
                      UsageCase{"MissingName", {"show", "ConfDB"}, "missing argument"},
                      UsageCase{"IdAndName", {"show", "--id", "1", "ConfDB", "a"}, "unexpected argument \"a\""},
                      UsageCase{"IdNotANumber", {"delete", "--id", "one", "ConfDB"}, "--id needs a record id, not \"one\""},
                      UsageCase{"QuietNotTaken", {"records", "-q", "ConfDB"}, "unknown option \"-q\""},
                      UsageCase{"UnknownFormat", {"records", "--format", "csv", "ConfDB"},
                                "--format must be text, tsv or json, not \"csv\""}),
    [](const auto &info) { return std::string(info.param.title); });

} // namespace
