/*
 * Writes task files into a temporary folder, has ReadTaskFile read them and checks the result:
 * either a task with its dialogue, or a problem text that says what is wrong. Most cases start
 * from one of three complete files, for Telnet, SSH and mailed changes, and change a few lines, so
 * that a case shows just what differs. TaskFileTest does the writing and reading, and the
 * parameterized suites derive from it. The permissions of the file are part of the input, since
 * secrets are accepted from a private file only.
 */
#include "tasks/files/TaskFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Like the example of the manual, a Telnet task that stores into CoreBackups.
const QByteArray TelnetDialogue = R"([Dialogue]
size=3
1\Expect=Username:
1\Send=backup
2\Expect=Login:
2\Send=operator
3\Expect=#
3\Send=show running-config
)";
const QByteArray TelnetTask = R"([Task]
Method=Telnet
Target=192.0.2.10
Database=CoreBackups

)" + TelnetDialogue;

// Shows the quoting a file needs: the comma and the semicolon of the send strings stand inside
// double quotes, as does the single blank that means the wildcard. MailTo is a list without
// quotes, which the reader has to put together again.
const QByteArray SshTask = R"([Task]
Method=SSH
Target=localhost
Database=EdgeBackups
SshUser=netops
SshPassword=ssh-secret

[Alarm]
Keyword=% Error
MailTo=noc@example.org, oncall@example.org
SmtpServer=mail.example.org
SmtpUser=tessaly
SmtpPassword=smtp-secret
Sender=tessaly@example.org

[Dialogue]
size=2
1\Expect=" "
1\Send="show run | include hostname, interface"
2\Expect=" "
2\Send="show ver ; exit"
)";

// The Telnet task mailing its changes, without a keyword alarm.
const QByteArray ChangeMailTask = TelnetTask + R"(
[Alarm]
MailChanges=yes
MailTo=noc@example.org
SmtpServer=mail.example.org
SmtpUser=tessaly
SmtpPassword=smtp-secret
Sender=tessaly@example.org
)";

// A task file in a temporary folder, private unless a test says otherwise.
class TaskFileTest : public ::testing::Test {
protected:
    // Each call in a test overwrites the same file. The permissions are set once it is closed, so
    // they do not depend on the umask of the process. The checks are EXPECT ones because an ASSERT
    // can only stand in a function that returns nothing.
    QString write(const QByteArray &text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = dir_.filePath(QStringLiteral("task.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    }

    // The private default keeps the permission check out of the tests that are about the content.
    TaskFileResult read(const QByteArray &text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        return ReadTaskFile(write(text, permissions));
    }

private:
    // GoogleTest builds a new fixture for each test, so no test sees the file of another; the
    // folder goes with the fixture.
    QTemporaryDir dir_;
};

TEST_F(TaskFileTest, TelnetTaskGivesTheTaskAndItsDialogueAsWritten)
{
    const TaskFileResult result = read(TelnetTask);
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    const ATTask &task = result.task->task;
    EXPECT_TRUE(task.UseTelnet);
    EXPECT_EQ(task.TargetIp, "192.0.2.10");
    // A named database makes it a storing task, and the name gets .db added.
    EXPECT_FALSE(task.RunOnly);
    EXPECT_EQ(task.DbFileName, "CoreBackups.db");
    EXPECT_FALSE(task.SendAlarm);
    EXPECT_TRUE(task.SshUser.isEmpty());
    // Neither key is in the file, so both waits are the defaults.
    EXPECT_EQ(task.LineSeconds, 30);
    EXPECT_EQ(task.QuietSeconds, 30);

    const ATCommand &dialogue = result.task->dialogue;
    // The file counts its lines from 1 and the arrays from 0: 1\Expect is ExpectStrings[0] and
    // 3\Send is SendStrings[2].
    EXPECT_EQ(dialogue.ExpectCount, 3);
    EXPECT_EQ(dialogue.SendCount, 3);
    EXPECT_EQ(dialogue.ExpectStrings[0], "Username:");
    EXPECT_EQ(dialogue.SendStrings[1], "operator");
    EXPECT_EQ(dialogue.ExpectStrings[2], "#");
    EXPECT_EQ(dialogue.SendStrings[2], "show running-config");
    EXPECT_TRUE(dialogue.ExpectStrings[3].isEmpty());
}

TEST_F(TaskFileTest, SshTaskKeepsItsLoginAlarmQuotedValuesAndResolvesItsHostName)
{
    const TaskFileResult result = read(SshTask);
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    const ATTask &task = result.task->task;
    EXPECT_FALSE(task.UseTelnet);
    // localhost is resolved while the file is read, so the task holds an address and no name.
    EXPECT_EQ(task.TargetIp, "127.0.0.1");
    EXPECT_EQ(task.SshUser, "netops");
    EXPECT_EQ(task.SshPassword, "ssh-secret");
    EXPECT_TRUE(task.SendAlarm);
    EXPECT_EQ(task.AlarmKeyword, "% Error");
    // The blank after the comma is lost, because QSettings skips it when it splits an unquoted
    // value into its parts.
    EXPECT_EQ(task.AdminEmail, "noc@example.org,oncall@example.org") << "the list QSettings makes, joined again";
    EXPECT_EQ(task.SmtpServer, "mail.example.org");
    EXPECT_EQ(task.SmtpUser, "tessaly");
    EXPECT_EQ(task.SmtpPassword, "smtp-secret");
    EXPECT_EQ(task.MailSender, "tessaly@example.org");

    const ATCommand &dialogue = result.task->dialogue;
    // The quotes matter here: without them the blank would be trimmed and the value would be
    // empty, which is refused for an Expect.
    EXPECT_EQ(dialogue.ExpectStrings[0], ATCommand::WildcardExpect);
    EXPECT_EQ(dialogue.SendStrings[0], "show run | include hostname, interface");
    EXPECT_EQ(dialogue.SendStrings[1], "show ver ; exit");
}

struct MailCase {
    const char *name;
    // A complete task file, not a part of one.
    QByteArray text;
    // The flag expected from the file; together with sendAlarm it decides whether the mail fields
    // must be filled.
    bool mailChanges;
    bool sendAlarm;
};

// GoogleTest finds this by argument-dependent lookup when it describes a case; without it the
// struct would be printed as raw bytes. The other case types here do the same.
void PrintTo(const MailCase &c, std::ostream *out)
{
    *out << c.name;
}

class TaskFileMail : public TaskFileTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(TaskFileMail, MailChangesNeedsTheMailKeysAndTheKeywordOnlyForAnAlarm)
{
    const MailCase &c = GetParam();
    const TaskFileResult result = read(c.text);
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    const ATTask &task = result.task->task;
    EXPECT_EQ(task.MailChanges, c.mailChanges);
    EXPECT_EQ(task.SendAlarm, c.sendAlarm);
    // The keyword belongs to the alarm alone: mailing the changes without an alarm leaves it
    // empty.
    EXPECT_EQ(task.AlarmKeyword, c.sendAlarm ? "% Error" : "");
    // One of the two mails is enough to need the recipients and the server login; with neither,
    // the fields stay empty.
    EXPECT_EQ(task.AdminEmail, c.mailChanges || c.sendAlarm ? "noc@example.org" : "");
    EXPECT_EQ(task.SmtpPassword, c.mailChanges || c.sendAlarm ? "smtp-secret" : "");
}

// text is taken by value, so the shared constants stay as they are. A line that is not found
// leaves the text unchanged without a word, so a new case must spell it exactly as the base does.
QByteArray Replaced(QByteArray text, const QByteArray &line, const QByteArray &by)
{
    return text.replace(line, by);
}

// Yes and NO show that the case of the letters does not count. The last case has an [Alarm] group
// with nothing but MailChanges=NO, which is accepted without any mail key, while MailChanges=no
// beside a keyword still asks for an alarm.
INSTANTIATE_TEST_SUITE_P(
    Files, TaskFileMail,
    ::testing::Values(
        MailCase{"ChangesOnly", ChangeMailTask, true, false},
        MailCase{"ChangesAndAlarm", Replaced(ChangeMailTask, "MailChanges=yes\n", "MailChanges=Yes\nKeyword=% Error\n"),
                 true, true},
        MailCase{"AlarmOnly",
                 Replaced(ChangeMailTask, "MailChanges=yes\n", "MailChanges=no\nKeyword=% Error\n"), false, true},
        MailCase{"NoMailAtAll", TelnetTask + "[Alarm]\nMailChanges=NO\n", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// How the mail travels, as a file says it.
struct TransportCase {
    const char *name;
    QByteArray keys;  // added to the [Alarm] group of the SSH task
    SmtpSecurity security;
    // The expected port, whether written as SmtpPort or following from the security.
    uint16_t port;
    bool verifyCertificate;
    // True only in a case with MailSecurity=none, the one setting under which a file may say
    // PlainPassword.
    bool plainPassword;
};

void PrintTo(const TransportCase &c, std::ostream *out)
{
    *out << c.name;
}

class TaskFileMailTransport : public TaskFileTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TaskFileMailTransport, IsTakenWithItsDefaults)
{
    const TransportCase &c = GetParam();
    // The added keys go directly below the group header; appended to the file they would fall into
    // [Dialogue], its last group.
    const TaskFileResult result = read(Replaced(SshTask, "[Alarm]\n", "[Alarm]\n" + c.keys));
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    const ATTask &task = result.task->task;
    EXPECT_EQ(task.MailSecurity, c.security);
    EXPECT_EQ(task.SmtpPort, c.port);
    EXPECT_EQ(task.VerifyCertificate, c.verifyCertificate);
    EXPECT_EQ(task.PlainPassword, c.plainPassword);
}

// The default port follows the security: 25 for starttls and none, 465 for tls. A written port
// wins, so tls with SmtpPort=10465 keeps 10465. Certificates are verified unless the file says no,
// and a file without any of these keys gets starttls. The none case needs PlainPassword=yes, for
// without it the file is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, TaskFileMailTransport,
    ::testing::Values(
        TransportCase{"NothingSaid", "", SmtpSecurity::StartTls, 25, true, false},
        TransportCase{"StartTlsOnTheSubmissionPort", "MailSecurity=STARTTLS\nSmtpPort=587\n", SmtpSecurity::StartTls,
                      587, true, false},
        TransportCase{"TlsFromTheStart", "MailSecurity=tls\n", SmtpSecurity::Tls, 465, true, false},
        TransportCase{"TlsOnAnotherPort", "MailSecurity=tls\nSmtpPort=10465\n", SmtpSecurity::Tls, 10465, true,
                      false},
        TransportCase{"LabServer", "VerifyCertificate=no\n", SmtpSecurity::StartTls, 25, false, false},
        TransportCase{"PlainSmtpWithTheUsersLeave", "MailSecurity=none\nPlainPassword=yes\n", SmtpSecurity::None, 25,
                      true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskFileTest, MailboxesWithNamesAreTakenAsWritten)
{
    // With quotes around the whole list QSettings sees one string, so the blank after the comma
    // survives here, unlike in the unquoted MailTo of SshTask.
    const TaskFileResult result =
        read(Replaced(Replaced(SshTask, "MailTo=noc@example.org, oncall@example.org",
                               "MailTo=\"NOC <noc@example.org>, oncall@example.org\""),
                      "Sender=tessaly@example.org", "Sender=Tessaly <tessaly@example.org>"));
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    EXPECT_EQ(result.task->task.AdminEmail, "NOC <noc@example.org>, oncall@example.org");
    EXPECT_EQ(result.task->task.MailSender, "Tessaly <tessaly@example.org>");
}

struct TargetFormCase {
    const char *name;
    // Either TelnetTask or SshTask, since the test knows the Target line of these two only.
    QByteArray task;
    QByteArray target;
    QByteArray kept;
};

void PrintTo(const TargetFormCase &c, std::ostream *out)
{
    *out << c.name;
}

class TaskFileTarget : public TaskFileTest, public ::testing::WithParamInterface<TargetFormCase> {};

TEST_P(TaskFileTarget, IsKeptAsTheAddressWithAPortOnlyWhenNotTheMethodsDefault)
{
    const TargetFormCase &c = GetParam();
    // The two bases have different Target lines, so the one to replace is chosen by the base. With
    // a third base the replacement could find nothing and the test would check the untouched
    // target.
    const QByteArray original = c.task == TelnetTask ? "Target=192.0.2.10" : "Target=localhost";
    const TaskFileResult result = read(QByteArray(c.task).replace(original, "Target=" + c.target));
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    EXPECT_EQ(result.task->task.TargetIp, c.kept);
}

// The parts of the first address are read as C numbers: 0300 is octal for 192, 0x0 is 0, 02 is 2
// and octal 012 is 10, which gives 192.0.2.10. A port is dropped only if it is the method's own,
// 23 for Telnet and 22 for SSH, so port 23 stays in an SSH target.
INSTANTIATE_TEST_SUITE_P(
    Forms, TaskFileTarget,
    ::testing::Values(TargetFormCase{"AddressAsInetAddrReadsIt", TelnetTask, "0300.0x0.02.012", "192.0.2.10"},
                      TargetFormCase{"ConsoleServerPort", TelnetTask, "192.0.2.10:2001", "192.0.2.10:2001"},
                      TargetFormCase{"TelnetDefaultPort", TelnetTask, "192.0.2.10:23", "192.0.2.10"},
                      TargetFormCase{"HostName", TelnetTask, "localhost", "127.0.0.1"},
                      TargetFormCase{"HostNameAndPort", TelnetTask, "localhost:2323", "127.0.0.1:2323"},
                      TargetFormCase{"SshPort", SshTask, "localhost:2222", "127.0.0.1:2222"},
                      TargetFormCase{"SshDefaultPort", SshTask, "localhost:22", "127.0.0.1"},
                      TargetFormCase{"TelnetPortForSsh", SshTask, "192.0.2.10:23", "192.0.2.10:23"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskFileTest, WaitsOfASlowDeviceAreTaken)
{
    // Both values differ from the default of 30 and from each other, so neither a default nor
    // mixed-up keys would pass.
    const TaskFileResult result =
        read(QByteArray(TelnetTask).replace("Method=Telnet\n", "Method=Telnet\nLineSeconds=90\nQuietSeconds=120\n"));
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    EXPECT_EQ(result.task->task.LineSeconds, 90);
    EXPECT_EQ(result.task->task.QuietSeconds, 120);
}

TEST_F(TaskFileTest, FileFromAWindowsEditorReadsTheSame)
{
    // The three bytes of a UTF-8 byte order mark go before [Task], and each line ends with a
    // carriage return and a line feed. A mark left in place would spoil the first group name, and
    // a carriage return left over would show at the end of the send string.
    const TaskFileResult result = read("\xEF\xBB\xBF" + QByteArray(TelnetTask).replace("\n", "\r\n"));
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    EXPECT_TRUE(result.task->task.UseTelnet);
    EXPECT_EQ(result.task->task.DbFileName, "CoreBackups.db");
    EXPECT_EQ(result.task->dialogue.SendStrings[2], "show running-config");
}

TEST_F(TaskFileTest, ScheduleGivesTheStartAndTheIntervalAbsentPartsBeingZero)
{
    // TelnetTask ends with a line break, so the new group starts on a line of its own. The start
    // is split into a date and a time, and the missing IntervalMinutes becomes the text 0, since
    // the task keeps the interval as text.
    const TaskFileResult looping = read(TelnetTask + "[Schedule]\nStart=2026-12-15 10:00:00\nIntervalHours=24\n");
    ASSERT_TRUE(looping.task) << looping.problem.toStdString();
    EXPECT_TRUE(looping.task->scheduled);
    EXPECT_EQ(looping.task->task.StartDate, "2026-12-15");
    EXPECT_EQ(looping.task->task.StartTime, "10:00:00");
    EXPECT_TRUE(looping.task->task.LoopEnabled);
    EXPECT_EQ(looping.task->task.LoopHours, "24");
    EXPECT_EQ(looping.task->task.LoopMinutes, "0");

    const TaskFileResult oneShot = read(TelnetTask + "[Schedule]\nStart=2020-01-01 00:00:00\n");
    ASSERT_TRUE(oneShot.task) << oneShot.problem.toStdString() << ": a passed start is the scheduler's to tell";
    EXPECT_TRUE(oneShot.task->scheduled);
    // No interval key means no loop, although a schedule is there.
    EXPECT_FALSE(oneShot.task->task.LoopEnabled);

    const TaskFileResult unscheduled = read(TelnetTask);
    ASSERT_TRUE(unscheduled.task);
    EXPECT_FALSE(unscheduled.task->scheduled);
    EXPECT_TRUE(unscheduled.task->task.StartDate.isEmpty());
}

TEST_F(TaskFileTest, EmptyOrAbsentDatabaseMakesARunOnlyTask)
{
    // First the key with an empty value, then no Database line at all; the two must give the same
    // result.
    for (const QByteArray &database : {QByteArray("Database=\n"), QByteArray()}) {
        QByteArray text = TelnetTask;
        text.replace("Database=CoreBackups\n", database);
        const TaskFileResult result = read(text);
        ASSERT_TRUE(result.task) << result.problem.toStdString();
        EXPECT_TRUE(result.task->task.RunOnly);
        // An empty name must stay empty and not become a bare .db.
        EXPECT_TRUE(result.task->task.DbFileName.isEmpty());
    }
}

struct BadFileCase {
    const char *name;
    // The complete file the case starts from; it is accepted as it stands, so the refusal comes
    // from the change.
    QByteArray base;
    QByteArray replaced;  // a line of the base file, or empty to append `by`
    QByteArray by;
    const char *problem;  // what the message must hold, naming the key
};

void PrintTo(const BadFileCase &c, std::ostream *out)
{
    *out << c.name;
}

class BadTaskFile : public TaskFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadTaskFile, IsRefusedNamingTheKeyAtFault)
{
    const BadFileCase &c = GetParam();
    QByteArray text = c.base;
    if (c.replaced.isEmpty()) {
        // Lands at the end of the base file. In TelnetTask that is inside [Dialogue], so 4\Expect
        // belongs to the dialogue, while a text that opens with [Schedule] or [Alarm] starts its
        // own group.
        text += c.by;
    } else {
        // Stops a case whose line no longer occurs in its base; the replacement would change
        // nothing and the file would be accepted for a reason hard to see.
        ASSERT_TRUE(text.contains(c.replaced)) << c.replaced.constData();
        text.replace(c.replaced, c.by);
    }
    const TaskFileResult result = read(text);
    EXPECT_FALSE(result.task);
    // Looks for the fragment anywhere in the message, so a case can give only the part that
    // matters to it.
    EXPECT_NE(result.problem.indexOf(QString::fromUtf8(c.problem)), -1)
        << "message: " << result.problem.toStdString() << "\nexpected: " << c.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BadTaskFile,
    ::testing::Values(
        BadFileCase{"MethodMissing", TelnetTask, "Method=Telnet\n", "", "[Task] Method is missing"},
        BadFileCase{"MethodUnknown", TelnetTask, "Method=Telnet", "Method=FTP", "[Task] Method must be Telnet or SSH"},
        BadFileCase{"TargetMissing", TelnetTask, "Target=192.0.2.10\n", "", "[Task] Target is missing"},
        BadFileCase{"TargetEmpty", TelnetTask, "Target=192.0.2.10", "Target=", "[Task] Target is empty"},
        BadFileCase{"TargetWithATrailingBlank", TelnetTask, "Target=192.0.2.10", "Target=\"192.0.2.10 \"",
                    "[Task] Target \"192.0.2.10 \" names no device: it holds a blank or a control character"},
        BadFileCase{"TargetWithTextAfterTheAddress", TelnetTask, "Target=192.0.2.10", "Target=192.0.2.10 core-sw",
                    "[Task] Target \"192.0.2.10 core-sw\" names no device: it holds a blank"},
        BadFileCase{"TargetUnresolvable", TelnetTask, "Target=192.0.2.10", "Target=no-such-device.invalid",
                    "[Task] Target \"no-such-device.invalid\" names no device: the host name "
                    "\"no-such-device.invalid\" does not resolve"},
        BadFileCase{"TargetPortOutOfRange", TelnetTask, "Target=192.0.2.10", "Target=192.0.2.10:70000",
                    "[Task] Target \"192.0.2.10:70000\" names no device: the port \"70000\" is not a number from 1 "
                    "to 65535"},
        BadFileCase{"TargetNameWithBadCharacters", TelnetTask, "Target=192.0.2.10", "Target=core/sw:23",
                    "[Task] Target \"core/sw:23\" names no device: \"core/sw\" is neither an IPv4 address nor a "
                    "host name"},
        BadFileCase{"SshUserMissing", SshTask, "SshUser=netops\n", "", "[Task] SshUser is missing"},
        BadFileCase{"SshPasswordMissing", SshTask, "SshPassword=ssh-secret\n", "", "[Task] SshPassword is missing"},
        BadFileCase{"TargetTwiceAfterABareCarriageReturn", TelnetTask, "Target=192.0.2.10\n",
                    "Target=127.0.0.1\rTarget=127.0.0.2\n", "[Task] Target is given twice (line 3 and line 4)"},
        BadFileCase{"LineSecondsNoNumber", TelnetTask, "Method=Telnet\n", "Method=Telnet\nLineSeconds=slow\n",
                    "[Task] LineSeconds must be a number of seconds from 1 to 3600"},
        BadFileCase{"QuietSecondsZero", TelnetTask, "Method=Telnet\n", "Method=Telnet\nQuietSeconds=0\n",
                    "[Task] QuietSeconds must be a number of seconds from 1 to 3600"},
        BadFileCase{"SshUserOnTelnet", TelnetTask, "Method=Telnet\n", "Method=Telnet\nSshUser=netops\n",
                    "[Task] SshUser belongs to SSH tasks only"},
        BadFileCase{"AlarmKeywordMissing", SshTask, "Keyword=% Error\n", "", "[Alarm] Keyword is missing"},
        BadFileCase{"AlarmMailToMissing", SshTask, "MailTo=noc@example.org, oncall@example.org\n", "",
                    "[Alarm] MailTo is missing"},
        BadFileCase{"AlarmSmtpServerMissing", SshTask, "SmtpServer=mail.example.org\n", "",
                    "[Alarm] SmtpServer is missing: an [Alarm] group needs all six keys"},
        BadFileCase{"AlarmSmtpUserEmpty", SshTask, "SmtpUser=tessaly", "SmtpUser=", "[Alarm] SmtpUser is empty"},
        BadFileCase{"AlarmSmtpPasswordMissing", SshTask, "SmtpPassword=smtp-secret\n", "",
                    "[Alarm] SmtpPassword is missing"},
        BadFileCase{"AlarmSenderMissing", SshTask, "Sender=tessaly@example.org\n", "", "[Alarm] Sender is missing"},
        BadFileCase{"MailChangesNeitherYesNorNo", ChangeMailTask, "MailChanges=yes", "MailChanges=sometimes",
                    "[Alarm] MailChanges must be yes or no, not \"sometimes\""},
        BadFileCase{"MailChangesOfARunOnlyTask", ChangeMailTask, "Database=CoreBackups\n", "",
                    "[Alarm] MailChanges=yes needs a [Task] Database: a task that stores no backup has no changes "
                    "to mail"},
        BadFileCase{"ChangeMailRecipientMissing", ChangeMailTask, "MailTo=noc@example.org\n", "",
                    "[Alarm] MailTo is missing: mailing the changes needs all keys of [Alarm] but Keyword"},
        BadFileCase{"ChangeMailSmtpServerEmpty", ChangeMailTask, "SmtpServer=mail.example.org", "SmtpServer=",
                    "[Alarm] SmtpServer is empty: mailing the changes"},
        BadFileCase{"AlarmWithoutMailChangesNeedsItsKeyword", SshTask, "Keyword=% Error\n", "MailChanges=no\n",
                    "[Alarm] Keyword is missing: an [Alarm] group needs all six keys"},
        BadFileCase{"RecipientWithAParameter", SshTask, "MailTo=noc@example.org, oncall@example.org",
                    "MailTo=\"b@example.com> NOTIFY=NEVER\"",
                    "[Alarm] MailTo \"b@example.com> NOTIFY=NEVER\" is no list of mail addresses: write addr or "
                    "Name <addr>"},
        BadFileCase{"RecipientNameNeverClosed", SshTask, "MailTo=noc@example.org, oncall@example.org",
                    "MailTo=Admin <admin@example.com", "[Alarm] MailTo \"Admin <admin@example.com\" is no list"},
        BadFileCase{"RecipientBeforeTheSmtpUser", SshTask,
                    "MailTo=noc@example.org, oncall@example.org\nSmtpServer=mail.example.org\nSmtpUser=tessaly\n",
                    "MailTo=noc\nSmtpServer=mail.example.org\n", "[Alarm] MailTo \"noc\" is no list of mail addresses"},
        BadFileCase{"SenderWithTwoAddresses", SshTask, "Sender=tessaly@example.org",
                    "Sender=Tessaly <a@example.org> <b@example.org>",
                    "[Alarm] Sender \"Tessaly <a@example.org> <b@example.org>\" is no mail address: write addr or "
                    "Name <addr>"},
        BadFileCase{"MailSecurityUnknown", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nMailSecurity=ssl\n",
                    "[Alarm] MailSecurity must be starttls, tls or none, not \"ssl\""},
        BadFileCase{"SmtpPortZero", SshTask, "Sender=tessaly@example.org\n", "Sender=tessaly@example.org\nSmtpPort=0\n",
                    "[Alarm] SmtpPort must be a port number from 1 to 65535"},
        BadFileCase{"SmtpPortTooHigh", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nSmtpPort=65536\n", "[Alarm] SmtpPort must be a port number"},
        BadFileCase{"SmtpPortByName", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nSmtpPort=submission\n", "[Alarm] SmtpPort must be a port number"},
        BadFileCase{"PlainSmtpWithoutLeave", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nMailSecurity=none\n",
                    "[Alarm] MailSecurity=none would send [Alarm] SmtpPassword unencrypted: use starttls or tls, or "
                    "allow it with [Alarm] PlainPassword=yes"},
        BadFileCase{"PlainSmtpWithLeaveRefused", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nMailSecurity=none\nPlainPassword=no\n",
                    "[Alarm] MailSecurity=none would send [Alarm] SmtpPassword unencrypted"},
        BadFileCase{"PlainPasswordNeitherYesNorNo", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nMailSecurity=none\nPlainPassword=ok\n",
                    "[Alarm] PlainPassword must be yes or no, not \"ok\""},
        BadFileCase{"PlainPasswordOverTls", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nPlainPassword=yes\n",
                    "[Alarm] PlainPassword belongs to MailSecurity=none only"},
        BadFileCase{"VerifyCertificateWithoutTls", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nMailSecurity=none\nPlainPassword=yes\nVerifyCertificate=no\n",
                    "[Alarm] VerifyCertificate belongs to MailSecurity=starttls or tls only"},
        BadFileCase{"VerifyCertificateNeitherYesNorNo", SshTask, "Sender=tessaly@example.org\n",
                    "Sender=tessaly@example.org\nVerifyCertificate=off\n",
                    "[Alarm] VerifyCertificate must be yes or no, not \"off\""},
        BadFileCase{"MailTransportWithoutTheMailKeys", TelnetTask, "", "[Alarm]\nSmtpPort=587\n",
                    "[Alarm] Keyword is missing: an [Alarm] group needs all six keys"},
        BadFileCase{"ScheduleWithoutStart", TelnetTask, "", "[Schedule]\nIntervalHours=1\n",
                    "[Schedule] Start is missing: the date and time of the first start, yyyy-MM-dd HH:mm:ss"},
        BadFileCase{"StartNoDate", TelnetTask, "", "[Schedule]\nStart=tomorrow\n",
                    "[Schedule] Start \"tomorrow\" is no date and time"},
        BadFileCase{"StartWithoutTime", TelnetTask, "", "[Schedule]\nStart=2026-12-15\n",
                    "[Schedule] Start \"2026-12-15\" is no date and time"},
        BadFileCase{"StartNoDay", TelnetTask, "", "[Schedule]\nStart=2026-02-30 10:00:00\n",
                    "[Schedule] Start \"2026-02-30 10:00:00\" is no date and time"},
        BadFileCase{"IntervalHoursAboveTheWizards", TelnetTask, "",
                    "[Schedule]\nStart=2026-12-15 10:00:00\nIntervalHours=1001\n",
                    "[Schedule] IntervalHours must be a number of hours from 0 to 1000"},
        BadFileCase{"IntervalMinutesNegative", TelnetTask, "",
                    "[Schedule]\nStart=2026-12-15 10:00:00\nIntervalMinutes=-1\n",
                    "[Schedule] IntervalMinutes must be a number of minutes from 0 to 59"},
        BadFileCase{"IntervalZero", TelnetTask, "",
                    "[Schedule]\nStart=2026-12-15 10:00:00\nIntervalHours=0\nIntervalMinutes=0\n",
                    "[Schedule] IntervalHours and [Schedule] IntervalMinutes give an interval shorter than a minute"},
        BadFileCase{"DialogueMissing", TelnetTask, TelnetDialogue, "", "[Dialogue] size is missing"},
        BadFileCase{"SizeMissing", TelnetTask, "size=3\n", "", "[Dialogue] size is missing"},
        BadFileCase{"SizeZero", TelnetTask, "size=3", "size=0", "[Dialogue] size must be a number of lines from 1"},
        BadFileCase{"SizeAboveCapacity", TelnetTask, "size=3", "size=101", "[Dialogue] size must be a number"},
        BadFileCase{"SizeNotANumber", TelnetTask, "size=3", "size=three", "[Dialogue] size must be a number"},
        BadFileCase{"ExpectMissing", TelnetTask, "2\\Expect=Login:\n", "", "[Dialogue] 2\\Expect is missing"},
        BadFileCase{"ExpectEmpty", TelnetTask, "2\\Expect=Login:", "2\\Expect=",
                    "[Dialogue] 2\\Expect is empty (write \" \" for the wildcard)"},
        BadFileCase{"SendMissing", TelnetTask, "3\\Send=show running-config\n", "", "[Dialogue] 3\\Send is missing"},
        BadFileCase{"LineBeyondSize", TelnetTask, "", "4\\Expect=#\n4\\Send=exit\n",
                    "[Dialogue] 4\\Expect lies beyond the dialogue's size=3"},
        BadFileCase{"SecretNeitherYesNorNo", TelnetTask, "", "2\\Secret=hidden\n",
                    "[Dialogue] 2\\Secret must be yes or no, not \"hidden\""},
        BadFileCase{"SecretBeyondSize", TelnetTask, "", "4\\Secret=yes\n",
                    "[Dialogue] 4\\Secret lies beyond the dialogue's size=3"},
        BadFileCase{"MisspelledKey", TelnetTask, "Database=", "Databse=", "[Task] Databse is not a key of a task file"},
        BadFileCase{"KeyOutsideAnyGroup", TelnetTask, "[Task]\n", "Method=Telnet\n[Task]\n",
                    "Method is not a key of a task file"},
        BadFileCase{"LowerCaseGroup", TelnetTask, "[Task]", "[task]", "[task] Database is not a key of a task file"},
        BadFileCase{"UnquotedComma", TelnetTask, "3\\Send=show running-config", "3\\Send=show run | include a, b",
                    "[Dialogue] 3\\Send holds a comma outside double quotes"},
        BadFileCase{"UnquotedSemicolon", TelnetTask, "3\\Send=show running-config", "3\\Send=show run ; exit",
                    "[Dialogue] 3\\Send (line 13) holds a ; outside double quotes"},
        BadFileCase{"QuoteInsideValue", TelnetTask, "1\\Send=backup", "1\\Send=say \"hi\"",
                    "[Dialogue] 1\\Send (line 9) holds a \" inside the value"},
        BadFileCase{"QuoteNeverClosed", TelnetTask, "1\\Send=backup", "1\\Send=\"backup",
                    "[Dialogue] 1\\Send (line 9) opens a \" that is never closed"},
        BadFileCase{"BackslashWithoutEscape", TelnetTask, "1\\Send=backup", "1\\Send=C:\\path",
                    "[Dialogue] 1\\Send (line 9) holds a \\ that starts no escape"},
        BadFileCase{"KeyGivenTwice", TelnetTask, "Database=CoreBackups\n",
                    "Database=CoreBackups\nTarget=192.0.2.11\n", "[Task] Target is given twice (line 3 and line 5)"},
        BadFileCase{"LineWithoutEquals", TelnetTask, "Database=CoreBackups\n", "Database CoreBackups\n",
                    "line 4 is neither [Group] nor Key=Value"},
        BadFileCase{"GroupNotClosed", TelnetTask, "[Dialogue]", "[Dialogue",
                    "line 6: the group name has no closing ]"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskFileTest, MissingFileIsRefusedWithTheSystemsWords)
{
    // No file is there, so the reader must say that it could not read, not report a missing key.
    // Only the start is compared, as the rest comes from the system.
    const TaskFileResult result = ReadTaskFile(QStringLiteral("/nonexistent/task.ini"));
    EXPECT_FALSE(result.task);
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("the file can not be read: ")))
        << result.problem.toStdString();
}

struct DatabaseNameCase {
    const char *name;
    QByteArray value;  // as written after "Database="
    const char *problem;
};

void PrintTo(const DatabaseNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnsafeDatabaseName : public TaskFileTest, public ::testing::WithParamInterface<DatabaseNameCase> {};

TEST_P(UnsafeDatabaseName, IsRefusedBeforeItBecomesAPath)
{
    QByteArray text = TelnetTask;
    // The value goes in as raw file text, so the quotes and escapes of the file format apply to it
    // before the name is judged.
    text.replace("Database=CoreBackups", "Database=" + GetParam().value);
    const TaskFileResult result = read(text);
    EXPECT_FALSE(result.task);
    // The message must blame the Database key; the next check then looks for the reason.
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("[Task] Database ")));
    EXPECT_NE(result.problem.indexOf(QString::fromUtf8(GetParam().problem)), -1) << result.problem.toStdString();
}

// Two kinds of escapes meet here. C++ puts two backslashes into the file for the Backslash case,
// which the file format reads as one; in Nul and Tab the file holds \0 and \t, which become a NUL
// and a tab. TooLong has 253 letters, and with .db that makes 256 bytes, one more than the 255 a
// file name may have on common Linux file systems.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeDatabaseName,
    ::testing::Values(DatabaseNameCase{"Slash", "backups/core", "holds \"/\""},
                      DatabaseNameCase{"ParentFolder", "..", "holds \".\""},
                      DatabaseNameCase{"ParentPath", "../../etc/core", "holds \"/\""},
                      DatabaseNameCase{"Backslash", "core\\\\backups", "holds \"\\\""},
                      DatabaseNameCase{"Nul", "\"core\\0backups\"", "holds a control character"},
                      DatabaseNameCase{"Tab", "\"core\\tbackups\"", "holds a control character"},
                      DatabaseNameCase{"Colon", "core:backups", "holds \":\""},
                      DatabaseNameCase{"Asterisk", "core*", "holds \"*\""},
                      DatabaseNameCase{"Pipe", "core|backups", "holds \"|\""},
                      DatabaseNameCase{"Dot", "core.v2", "the database lists end a name at its first dot"},
                      DatabaseNameCase{"TooLong", QByteArray(253, 'x'), "is too long for a file name"},
                      DatabaseNameCase{"DefaultDatabase", "ConfDB", "is the default database"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskFileTest, LongestDatabaseNameAFileCanHoldIsTaken)
{
    QByteArray text = TelnetTask;
    text.replace("Database=CoreBackups", "Database=" + QByteArray(252, 'x'));
    const TaskFileResult result = read(text);
    ASSERT_TRUE(result.task) << result.problem.toStdString();
    // 252 letters and the three characters of .db, just the limit.
    EXPECT_EQ(result.task->task.DbFileName.size(), 255);
}

struct PermissionCase {
    const char *name;
    QByteArray text;
    QFile::Permissions permissions;
    const char *secretKey;  // null: the file must be accepted
};

void PrintTo(const PermissionCase &c, std::ostream *out)
{
    *out << c.name;
}

class TaskFilePermissions : public TaskFileTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(TaskFilePermissions, SecretsAreTakenOnlyFromAPrivateFile)
{
    const PermissionCase &c = GetParam();
    const TaskFileResult result = read(c.text, c.permissions);
    // Null stands for acceptance, so there is no problem text to compare and the test ends here.
    if (!c.secretKey) {
        EXPECT_TRUE(result.task) << result.problem.toStdString();
        return;
    }
    EXPECT_FALSE(result.task);
    // The expected key replaces %1, and the comparison runs up to the chmod command; what follows
    // it is left open.
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("the file holds a password or a send string (%1) and can be "
                                                         "read or changed by its group or by others: make it private "
                                                         "with chmod 600 ")
                                              .arg(QString::fromUtf8(c.secretKey))))
        << result.problem.toStdString();
}

// Mode 600, what the refusal message asks for.
constexpr QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner;
// Mode 640; reading by the group alone is enough for a refusal.
constexpr QFile::Permissions GroupReadable = Private | QFile::ReadGroup;
// Mode 604, with no right for the group, so the check for others stands alone.
constexpr QFile::Permissions WorldReadable = Private | QFile::ReadOther;
// Mode 622: nobody else can read it, but anyone can change its target.
constexpr QFile::Permissions OthersWritable = Private | QFile::WriteGroup | QFile::WriteOther;

// The password line answers a prompt that holds no "password".
QByteArray AnsweringAsswordColon()
{
    // The key named for this file is 1\Send and not 2\Send, the answer to the changed prompt: the
    // result is the same as for the unchanged dialogue, whatever the prompts say.
    QByteArray text = TelnetTask;
    return text.replace("2\\Expect=Login:", "2\\Expect=assword:");
}

QByteArray AnsweringTheWildcard()
{
    // The first prompt becomes the wildcard, so nothing in the file tells what its answer is for;
    // it must count as a secret all the same.
    QByteArray text = TelnetTask;
    return text.replace("1\\Expect=Username:", "1\\Expect=\" \"");
}

QByteArray WithOnlySmtpPassword()
{
    // An empty password counts as no secret, so the message names SmtpPassword instead, ahead of
    // the send strings of the dialogue.
    QByteArray text = SshTask;
    return text.replace("SshPassword=ssh-secret", "SshPassword=");
}

// A dialogue that only waits and types empty lines: nothing secret in it.
QByteArray WithoutASecret()
{
    // Without a Database the task only runs and stores nothing; its one send string is empty, so a
    // wider mode reveals nothing.
    return R"([Task]
Method=Telnet
Target=192.0.2.10

[Dialogue]
size=1
1\Expect=#
1\Send=
)";
}

// Each kind of secret is tried with a mode that is too open and, for the SSH password and the send
// strings, with the private one too. SshTask holds all three kinds, and SshPassword is the one
// named. The last case joins two modes to 644 and must be accepted, which shows that the mode
// alone is no reason to refuse.
INSTANTIATE_TEST_SUITE_P(
    Files, TaskFilePermissions,
    ::testing::Values(PermissionCase{"SshPasswordWorldReadable", SshTask, WorldReadable, "[Task] SshPassword"},
                      PermissionCase{"SshPasswordGroupReadable", SshTask, GroupReadable, "[Task] SshPassword"},
                      PermissionCase{"SshPasswordOthersWritable", SshTask, OthersWritable, "[Task] SshPassword"},
                      PermissionCase{"SshPasswordPrivate", SshTask, Private, nullptr},
                      PermissionCase{"AsswordColonWorldReadable", AnsweringAsswordColon(), WorldReadable,
                                     "[Dialogue] 1\\Send"},
                      PermissionCase{"WildcardWorldReadable", AnsweringTheWildcard(), WorldReadable,
                                     "[Dialogue] 1\\Send"},
                      PermissionCase{"SendStringsOthersWritable", TelnetTask, OthersWritable, "[Dialogue] 1\\Send"},
                      PermissionCase{"SendStringsPrivate", TelnetTask, Private, nullptr},
                      PermissionCase{"SmtpPasswordWorldReadable", WithOnlySmtpPassword(), WorldReadable,
                                     "[Alarm] SmtpPassword"},
                      PermissionCase{"NothingSecretWorldReadable", WithoutASecret(), WorldReadable | GroupReadable,
                                     nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
