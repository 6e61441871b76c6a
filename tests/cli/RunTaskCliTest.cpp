// tessaly-cli run-task end to end, against the scripted Telnet device on
// 127.0.0.1:23 in a private network namespace.
#include "CliRun.h"
#include "ScriptedTelnetDevice.h"
#include "TestFolder.h"

#include <QRegularExpression>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using Device = ScriptedTelnetDevice;

// The same text stands in TaskFile as 2\Send. The scripted device waits for it and the log must
// not hold it, so change both places together.
const QByteArray TelnetPassword = "s3cret-telnet";
const QByteArray Configuration = "hostname core-01\r\ninterface Gi0/1\r\n description uplink\r\n!\r\nend\r\n";

// The tests make their variants by replacing exact pieces of this text, such as "Method=Telnet",
// "Database=CoreBackups\n" and "[Dialogue]". QByteArray::replace leaves the text as it is when the
// piece is not found, so a rewording here would make a test run the plain task without notice.
const QByteArray TaskFile = R"([Task]
Method=Telnet
Target=127.0.0.1
Database=CoreBackups

[Dialogue]
size=4
1\Expect=Username:
1\Send=backup
2\Expect=Password:
2\Send=s3cret-telnet
3\Expect=core-01#
3\Send=show running-config
4\Expect=core-01#
4\Send=exit
)";

// A router that logs the user in, prints its configuration and leaves on "exit".
std::vector<Device::Step> LoginAndShowRun()
{
    // The order mirrors the dialogue in TaskFile. RunTaskWholeOrFailed keeps the first six steps,
    // up to the awaited show command, so a step added before that point must be counted there too.
    return {Device::Send("Username: "),
            Device::Await("backup"),
            Device::Send("Password: "),
            Device::Await(TelnetPassword),
            Device::Send("\r\ncore-01#"),
            Device::Await("show running-config"),
            Device::Send("\r\n" + Configuration + "core-01#"),
            Device::Await("exit"),
            Device::Close()};
}

class RunTaskCliTest : public ::testing::Test {
protected:
    // Readable by the owner alone unless a test asks otherwise, because a task file with a send
    // string that group or others can read is refused with status 2.
    QString taskFile(const QByteArray &text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        // GoodTaskStoresItsBackupNamesItAndLogsIt rebuilds this path with scratch.path("task.ini")
        // to find it in the log, so the name must stay the same in both.
        const QString path = scratch.write(QStringLiteral("task.ini"), text);
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    }

    CliRun runTask(const QString &path) { return RunCli({"run-task", "--folder", folder.path(), path}); }

    QByteArray log() const { return folder.read(QStringLiteral("TaskRuns.log")); }

    TestFolder folder{TestFolder::Bare};
    Scratch scratch;
};

TEST_F(RunTaskCliTest, GoodTaskStoresItsBackupNamesItAndLogsIt)
{
    // The device has to exist before the command starts; without one the run ends in "Connection
    // refused", as UnreachableTargetFailsInWordsAndIsLogged shows.
    Device device(LoginAndShowRun());

    const CliRun run = runTask(taskFile(TaskFile));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    // The record's name carries the time of the run, so the test cannot know it beforehand. It is
    // captured here and then used to ask for the record and to check the log line.
    const QRegularExpression named(
        QStringLiteral("^CoreBackups\\t(Backup_\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\n$"));
    const QRegularExpressionMatch match = named.match(QString::fromUtf8(run.out));
    ASSERT_TRUE(match.hasMatch()) << run.out.constData();
    const QString record = match.captured(1);

    const CliRun shown = RunCli({"show", "--folder", folder.path(), "CoreBackups", record});
    EXPECT_EQ(shown.status, 0) << shown.err.constData();
    // The record is the session from the first login prompt on, not just the configuration.
    EXPECT_TRUE(shown.out.startsWith("Username: ")) << shown.out.constData();
    EXPECT_TRUE(shown.out.contains(Configuration + "core-01#")) << shown.out.constData();

    const QByteArray text = log();
    // Only the end of the line is compared, so what stands before the task file's field is left
    // open. The byte count comes from what show printed, which ties the log to the stored text.
    EXPECT_TRUE(text.endsWith("\ttask file " + scratch.path("task.ini").toUtf8() + "\tTelnet\t127.0.0.1\tstored\t"
                              + record.toUtf8() + "\tCoreBackups.db\t"
                              + QByteArray::number(shown.out.size()) + " bytes\n"))
        << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_FALSE(text.contains(TelnetPassword));
}

TEST_F(RunTaskCliTest, BadTaskFileNamesTheKeyAndRunsNothing)
{
    Device device(LoginAndShowRun());
    // The replacement works on a copy, since TaskFile is shared by the tests.
    const QString path = taskFile(QByteArray(TaskFile).replace("Method=Telnet", "Method=Rlogin"));

    const CliRun run = runTask(path);

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "tessaly-cli: " + path.toUtf8() + ": [Task] Method must be Telnet or SSH, not \"Rlogin\"\n");
    // No connection and no log file together show that the file was turned down before the run
    // began.
    EXPECT_EQ(device.connectionCount(), 0);
    EXPECT_FALSE(folder.exists(QStringLiteral("TaskRuns.log")));
}

TEST_F(RunTaskCliTest, WorldReadableFileWithAPasswordIsRefused)
{
    Device device(LoginAndShowRun());
    // This is mode 0644: the two added read bits, for group and others, are the only difference
    // from the task that runs.
    const QString path = taskFile(TaskFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const CliRun run = runTask(path);

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    // The message names the first key that makes the file secret. Here that is 1\Send, which holds
    // only the user name, so any send string counts and not just the password.
    EXPECT_EQ(run.err, "tessaly-cli: " + path.toUtf8() + ": the file holds a password or a send string ([Dialogue] 1\\Send) and can be "
                                       "read or changed by its group or by others: make it private with chmod 600 "
                                       + path.toUtf8() + "\n");
    EXPECT_EQ(device.connectionCount(), 0);
    EXPECT_FALSE(folder.exists(QStringLiteral("TaskRuns.log")));
}

TEST_F(RunTaskCliTest, UnreachableTargetFailsInWordsAndIsLogged)
{
    // No Device is made in this test, so port 23 refuses the connection.
    const CliRun run = runTask(taskFile(TaskFile));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // An ASSERT, because the reason is cut out below by the length of this prefix and would be a
    // meaningless piece of text if the prefix differed.
    ASSERT_TRUE(run.err.startsWith("tessaly-cli: Telnet run of 127.0.0.1 failed: ")) << run.err.constData();
    const QByteArray why = run.err.mid(qstrlen("tessaly-cli: Telnet run of 127.0.0.1 failed: ")).trimmed();
    EXPECT_TRUE(why.contains("Connection refused")) << why.constData();
    const QByteArray text = log();
    // The reason taken from standard error must come back word for word as the last field of the
    // log line.
    EXPECT_TRUE(text.endsWith("\tTelnet\t127.0.0.1\tfailed\t" + why + "\n")) << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(RunTaskCliTest, RunOnlyTaskPrintsNothingAndStoresNothing)
{
    Device device(LoginAndShowRun());

    // The line end goes with the key, so no blank line is left. Without a database the dialogue
    // still runs in full, and the log calls it "run only".
    const CliRun run = runTask(taskFile(QByteArray(TaskFile).replace("Database=CoreBackups\n", "")));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(folder.exists(QStringLiteral("ConfDB/CoreBackups.db")));
    EXPECT_TRUE(log().contains("\tTelnet\t127.0.0.1\trun only\t")) << log().constData();
}

TEST_F(RunTaskCliTest, StoredBackupWhoseAlarmMailFailedHasItsOwnStatus)
{
    Device device(LoginAndShowRun());
    // Nothing listens on the mail port.
    const QByteArray alarm = "[Alarm]\nKeyword=interface\nMailTo=noc@example.com\nSmtpServer=127.0.0.1\n"
                             "SmtpUser=tessaly\nSmtpPassword=mail-pw\nSender=tessaly@example.org\n";

    // The keyword "interface" occurs in the device's configuration, so the alarm is due and its
    // mail is tried. The new group goes in front of [Dialogue] and leaves the keys of both other
    // groups where they were.
    const CliRun run = runTask(taskFile(QByteArray(TaskFile).replace("[Dialogue]", alarm + "\n[Dialogue]")));

    // Status 3 keeps this case apart from a failed run, which gives 1: the backup is stored and
    // its name is still printed.
    EXPECT_EQ(run.status, 3) << run.err.constData();
    EXPECT_TRUE(run.out.startsWith("CoreBackups\tBackup_")) << run.out.constData();
    EXPECT_TRUE(run.err.startsWith("tessaly-cli: Telnet run of 127.0.0.1: the alarm mail was not sent: ")) << run.err.constData();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_TRUE(log().contains("\talarm mail\tnot sent: ")) << log().constData();
}

TEST_F(RunTaskCliTest, ComparisonTakesTheDiffIgnoreBesideTheProgramWhenTheFolderHasNone)
{
    Device device(LoginAndShowRun());
    // With a DiffIgnore.txt in the folder the test would say nothing about the one beside the
    // program.
    ASSERT_FALSE(folder.exists(QStringLiteral("DiffIgnore.txt")));
    const QByteArray changes = "[Alarm]\nMailChanges=yes\nMailTo=noc@example.com\nSmtpServer=127.0.0.1\n"
                               "SmtpUser=tessaly\nSmtpPassword=mail-pw\nSender=tessaly@example.org\n";

    const CliRun run = runTask(taskFile(QByteArray(TaskFile).replace("[Dialogue]", changes + "\n[Dialogue]")));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    // A first backup has no earlier one to differ from, so the mail server that cannot be reached
    // does not turn the status into 3.
    EXPECT_TRUE(log().contains("\tchanges\tfirst backup: nothing earlier to compare with\n")) << log().constData();
}

mode_t Mode(const QString &path)
{
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A failed
    // stat gives 0, which matches none of the expected modes, so a missing file fails the
    // comparison.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(RunTaskCliTest, WhatSaveAndRunTaskMakeIsTheOwnersAloneWhateverTheUmask)
{
    Device device(LoginAndShowRun());
    // Child processes inherit this umask. A file created with 0666 would come out as 0644 under
    // it, so 0600 below can only come from the program's own care.
    const mode_t umaskBefore = ::umask(022);
    const QString config = scratch.write(QStringLiteral("core.txt"), "hostname core-01\n");

    const CliRun save = RunCli({"save", "--folder", folder.path(), "core-01", config});
    const CliRun run = runTask(taskFile(TaskFile));
    ::umask(umaskBefore);

    // The checks wait until the old umask is back, because an ASSERT leaves the test at once and
    // would otherwise hand 022 on to the tests after it.
    ASSERT_EQ(save.status, 0) << save.err.constData();
    ASSERT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(Mode(folder.filePath(QStringLiteral("ConfDB"))), 0700u);
    for (const char *file : {"ConfDB/ConfDB.db", "ConfDB/CoreBackups.db", "TaskRuns.log"})
        EXPECT_EQ(Mode(folder.filePath(QString::fromLatin1(file))), 0600u) << file;
    EXPECT_TRUE(save.err.isEmpty() && run.err.isEmpty()) << save.err.constData() << run.err.constData();
}

TEST_F(RunTaskCliTest, AnOlderLooserDatabaseIsNamedInOneWarningAndLeftAsItIs)
{
    const QString config = scratch.write(QStringLiteral("core.txt"), "hostname core-01\n");
    ASSERT_EQ(RunCli({"save", "--folder", folder.path(), "core-01", config}).status, 0);
    const QString database = folder.filePath(QStringLiteral("ConfDB/ConfDB.db"));
    // Saving makes the file 0600, so it is loosened by hand to stand for an older one.
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);

    const CliRun listed = RunCli({"records", "--folder", folder.path(), "ConfDB"});

    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "core-01\n");
    EXPECT_EQ(listed.err, "tessaly-cli: Warning: others than their owner may read or change " + database.toUtf8()
                              + ": they hold configurations and secrets; make them private with chmod 700 on the "
                                "folder and chmod 600 on the files.\n");
    // The command warns but does not tighten the mode itself; that is left to the owner.
    EXPECT_EQ(Mode(database), 0644u);
}

// About 300 KB of a switch's configuration.
QByteArray LargeConfiguration()
{
    QByteArray configuration = "hostname core-01\r\n";
    // The size is checked before each block. A block with a four-digit port is 88 bytes, so the
    // text passes 307200 bytes by less than that before "end" is added.
    for (int port = 1; configuration.size() < 300 * 1024; ++port)
        configuration += "interface GigabitEthernet1/0/" + QByteArray::number(port)
                         + "\r\n switchport mode access\r\n spanning-tree portfast\r\n!\r\n";
    return configuration + "end\r\n";
}

const QByteArray Large = LargeConfiguration();
// Objects at namespace scope are initialised from top to bottom within a file, so this must stay
// below Large. The cut may fall in the middle of a line.
const qsizetype Half = Large.size() / 2;

// The task file's dialogue without "exit": the prompt after the output ends it.
const QByteArray ShowRunTask = QByteArray(TaskFile).replace("size=4", "size=3").replace("4\\Expect=core-01#\n4\\Send=exit\n", "");

struct WholeOrFailed {
    const char *name;
    std::vector<Device::Step> afterTheCommand;
    int status;
    QByteArray stored;  // the record's text after the login; empty: nothing stored
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of some
// 300 KB of script and expected text.
void PrintTo(const WholeOrFailed &c, std::ostream *out)
{
    *out << c.name;
}

class RunTaskWholeOrFailed : public RunTaskCliTest, public ::testing::WithParamInterface<WholeOrFailed> {};

TEST_P(RunTaskWholeOrFailed, StoresTheWholeConfigurationOrNothing)
{
    const WholeOrFailed &c = GetParam();
    std::vector<Device::Step> script = LoginAndShowRun();
    // This drops the short configuration, the wait for "exit" and the close; each case supplies
    // its own ending instead.
    script.resize(6);  // up to the typed "show running-config"
    script.insert(script.end(), c.afterTheCommand.begin(), c.afterTheCommand.end());
    Device device(script);

    const CliRun run = runTask(taskFile(ShowRunTask));

    EXPECT_EQ(run.status, c.status) << run.err.constData();
    // A case that stores nothing must also print no record name, so there is nothing to show and
    // the test ends inside this branch.
    if (c.stored.isEmpty()) {
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("connection broken after ")) << run.err.constData();
        EXPECT_FALSE(RunCli({"records", "--folder", folder.path(), "CoreBackups"}).out.contains("Backup_"));
        return;
    }
    // The output is "CoreBackups", a tab, the record's name and a line end; the part after the
    // tab, trimmed, is the name.
    const QByteArray record = run.out.mid(run.out.indexOf('\t') + 1).trimmed();
    const CliRun shown = RunCli({"show", "--folder", folder.path(), "CoreBackups", QString::fromUtf8(record)});
    // The login comes before the expected text, so only the end is compared. On failure the size
    // is printed rather than the whole record.
    EXPECT_TRUE(shown.out.endsWith(c.stored)) << "stored " << shown.out.size() << " bytes";
}

// In the first case the long silence must not be taken for the end of the output. In the second
// the record must equal what was sent without its NUL, with the line end before it kept. In the
// third the short pause gives the first half time to arrive before the reset, since a reset can
// make the receiver drop bytes it has not read yet.
INSTANTIATE_TEST_SUITE_P(
    Devices, RunTaskWholeOrFailed,
    ::testing::Values(
        WholeOrFailed{"PausesTenSeconds",
                      {Device::Send("\r\n"), Device::Pause(std::chrono::seconds(10)), Device::Send(Large + "core-01#")},
                      0,
                      "\r\n" + Large + "core-01#"},
        WholeOrFailed{"SendsANulAtALineStart",
                      {Device::Send("\r\n" + Large.left(Half) + "\r\n" + QByteArray(1, '\0') + Large.mid(Half)
                                    + "core-01#")},
                      0,
                      "\r\n" + Large.left(Half) + "\r\n" + Large.mid(Half) + "core-01#"},
        WholeOrFailed{"ResetsHalfWayThrough",
                      {Device::Send("\r\n" + Large.left(Half)), Device::Pause(std::chrono::milliseconds(300)),
                       Device::Reset()},
                      1,
                      {}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
