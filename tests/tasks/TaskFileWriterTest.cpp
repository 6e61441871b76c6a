/*
 * Checks that a task written to disk reads back unchanged, that the file is private to its owner,
 * and that a refused write leaves the old file as it was. Two sample tasks serve as input: the
 * tests change a field or two, send the task through roundTrip and compare what was read with what
 * went in. Both writers return an optional problem text, so an empty optional means success
 * throughout. Tests work on one path inside their own temporary folder, except the one aimed at a
 * folder that does not exist.
 */
#include "tasks/files/TaskFileWriter.h"

#include "tasks/files/PrivateFileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Appends each pair as one expect and one send, so both counts rise together. A refused string is
// reported as a non-fatal failure and the dialogue still comes back, only shorter.
ATCommand Dialogue(std::initializer_list<std::pair<QByteArray, QByteArray>> lines)
{
    ATCommand dialogue;
    for (const auto &[expect, send] : lines) {
        EXPECT_TRUE(dialogue.AppendExpectString(expect));
        EXPECT_TRUE(dialogue.AppendSendString(send));
    }
    return dialogue;
}

// An SSH task that loops and mails both alarms and changes: every field set,
// none to its default.
TaskFileTask FullSshTask()
{
    TaskFileTask file;
    ATTask &task = file.task;
    task.RunOnly = false;
    task.DbFileName = "Edge Backups.db";
    task.LoopEnabled = true;
    task.StartDate = "2027-03-28";
    // In Central European time this moment does not exist: on that Sunday the clock jumps from
    // 02:00 to 03:00. The text only survives if it is not shifted through local time on the way.
    task.StartTime = "02:30:00";
    task.LoopHours = "24";
    task.LoopMinutes = "5";
    task.UseTelnet = false;
    task.TargetIp = "192.0.2.44";
    task.SshUser = "net ops";
    // Blanks at both ends, a comma, a semicolon, a non-ASCII letter and a backslash before the
    // last blank: each has to be quoted or escaped to survive an ini file.
    task.SshPassword = " pa,ss;wörd\\ ";
    task.SendAlarm = true;
    task.AlarmKeyword = "% Error, \"fatal\"";
    task.AdminEmail = "NOC <noc@example.org>, oncall@example.org";
    task.MailSender = "Tessaly <tessaly@example.org>";
    task.SmtpUser = "tessaly";
    // QSettings itself writes an invalid value as this text, so as a password it must be escaped
    // to come back as a string.
    task.SmtpPassword = "@Invalid()";
    task.SmtpServer = "mail.example.org";
    task.SmtpPort = 10465;
    task.MailSecurity = SmtpSecurity::Tls;
    task.VerifyCertificate = false;
    task.MailChanges = true;
    task.LineSeconds = 90;
    task.QuietSeconds = 7;
    file.dialogue = Dialogue({{"Username:", "backup"}, {" ", "show run | include a, b ; exit"}});
    file.scheduled = true;
    return file;
}

// Fields not assigned here, such as the loop values and the port, keep their defaults, so the
// round trip also covers a task that is only partly filled in.
TaskFileTask OneShotTelnetTask()
{
    TaskFileTask file;
    file.task.RunOnly = true;
    file.task.StartDate = "2026-12-24";
    file.task.StartTime = "23:59:59";
    file.task.TargetIp = "10.0.0.1";
    file.task.SendAlarm = true;
    file.task.AlarmKeyword = "down";
    file.task.AdminEmail = "noc@example.org";
    file.task.MailSender = "tessaly@example.org";
    file.task.SmtpUser = "tessaly";
    file.task.SmtpPassword = "secret";
    file.task.SmtpServer = "mail.example.org";
    file.task.MailSecurity = SmtpSecurity::None;
    file.task.PlainPassword = true;
    // An empty send is a valid line, while an empty expect is refused, as the EmptyExpect case
    // shows.
    file.dialogue = Dialogue({{"#", ""}});
    file.scheduled = true;
    return file;
}

// Compares field by field so that a failure names the field. A field added to the task must be
// added here too, or its loss in the file goes unnoticed.
void ExpectSameTask(const TaskFileTask &read, const TaskFileTask &written)
{
    const ATTask &a = read.task;
    const ATTask &b = written.task;
    EXPECT_EQ(read.scheduled, written.scheduled);
    EXPECT_EQ(a.RunOnly, b.RunOnly);
    EXPECT_EQ(a.LoopEnabled, b.LoopEnabled);
    EXPECT_EQ(a.DbFileName, b.DbFileName);
    EXPECT_EQ(a.StartDate, b.StartDate);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.LoopHours, b.LoopHours);
    EXPECT_EQ(a.LoopMinutes, b.LoopMinutes);
    EXPECT_EQ(a.UseTelnet, b.UseTelnet);
    EXPECT_EQ(a.TargetIp, b.TargetIp);
    EXPECT_EQ(a.SshUser, b.SshUser);
    EXPECT_EQ(a.SshPassword, b.SshPassword);
    EXPECT_EQ(a.SendAlarm, b.SendAlarm);
    EXPECT_EQ(a.AlarmKeyword, b.AlarmKeyword);
    EXPECT_EQ(a.AdminEmail, b.AdminEmail);
    EXPECT_EQ(a.MailSender, b.MailSender);
    EXPECT_EQ(a.SmtpUser, b.SmtpUser);
    EXPECT_EQ(a.SmtpPassword, b.SmtpPassword);
    EXPECT_EQ(a.SmtpServer, b.SmtpServer);
    EXPECT_EQ(a.SmtpPort, b.SmtpPort);
    EXPECT_EQ(a.MailSecurity, b.MailSecurity);
    EXPECT_EQ(a.VerifyCertificate, b.VerifyCertificate);
    EXPECT_EQ(a.PlainPassword, b.PlainPassword);
    EXPECT_EQ(a.MailChanges, b.MailChanges);
    EXPECT_EQ(a.LineSeconds, b.LineSeconds);
    EXPECT_EQ(a.QuietSeconds, b.QuietSeconds);
    EXPECT_EQ(read.dialogue.ExpectCount, written.dialogue.ExpectCount);
    EXPECT_EQ(read.dialogue.SendCount, written.dialogue.SendCount);
    EXPECT_EQ(read.dialogue.ExpectStrings, written.dialogue.ExpectStrings);
    EXPECT_EQ(read.dialogue.SendStrings, written.dialogue.SendStrings);
    EXPECT_EQ(read.dialogue.SecretSends, written.dialogue.SecretSends);
}

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. The struct
// starts zeroed, so after a failed stat the result is 0 rather than garbage.
mode_t FileMode(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

class TaskFileWriterTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("core.task")); }

    // When reading fails, the problem and the raw file are printed and a default task is returned,
    // so callers can go on comparing without touching an empty optional. The message after the
    // check on the write is only evaluated on failure, when there is a problem to dereference.
    TaskFileTask roundTrip(const TaskFileTask &task)
    {
        const auto written = WriteTaskFile(path(), task);
        EXPECT_FALSE(written) << written->toStdString();
        const TaskFileResult read = ReadTaskFile(path());
        EXPECT_TRUE(read.task) << read.problem.toStdString() << "\n" << fileText().toStdString();
        return read.task.value_or(TaskFileTask{});
    }

    // A file that can't be opened gives the same empty result as an empty one.
    QByteArray fileText() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files are included so that a leftover temporary file with a leading dot shows up as
    // well.
    QStringList folderEntries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir dir_;
};

TEST_F(TaskFileWriterTest, EveryFieldReadsBackAsWritten)
{
    for (const TaskFileTask &task : {FullSshTask(), OneShotTelnetTask()}) {
        SCOPED_TRACE(task.task.UseTelnet ? "Telnet" : "SSH");
        ExpectSameTask(roundTrip(task), task);
    }
}

// A password answering the wildcard: only the mark tells the windows to mask it.
TEST_F(TaskFileWriterTest, APasswordMarkReadsBackOnItsLineOnly)
{
    TaskFileTask task = FullSshTask();
    task.dialogue = Dialogue({{" ", "admin"}, {" ", "s3cret"}, {"#", "show run"}});
    // Marks count from 0 and the file's lines from 1, so mark 1 belongs to the "s3cret" line and
    // appears as 2\Secret.
    task.dialogue.SecretSends.set(1);

    const TaskFileTask read = roundTrip(task);

    EXPECT_EQ(read.dialogue.SecretSends, task.dialogue.SecretSends);
    EXPECT_TRUE(fileText().contains("2\\Secret=yes\n"));
    // Lines without a mark get no entry at all, not even a negative one.
    EXPECT_EQ(fileText().count("Secret="), 1);
}

// The schedule fields are cleared first because a file without that group has nowhere to keep
// them, and the comparison would otherwise fail.
TEST_F(TaskFileWriterTest, UnscheduledTaskHasNoScheduleGroup)
{
    TaskFileTask task = FullSshTask();
    task.scheduled = false;
    task.task.StartDate.clear();
    task.task.StartTime.clear();
    task.task.LoopEnabled = false;
    task.task.LoopHours.clear();
    task.task.LoopMinutes.clear();
    ExpectSameTask(roundTrip(task), task);
    EXPECT_FALSE(fileText().contains("[Schedule]"));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct DialogueTextCase {
    const char *name;
    QByteArray text;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const DialogueTextCase &c, std::ostream *out)
{
    *out << c.name;
}

class DialogueText : public TaskFileWriterTest, public ::testing::WithParamInterface<DialogueTextCase> {};

// Each text as an expect string, a send string and a password, where
// QSettings would read it otherwise unless it is written with care.
TEST_P(DialogueText, ReadsBackByteForByte)
{
    const QByteArray &text = GetParam().text;
    TaskFileTask task = FullSshTask();
    task.dialogue = Dialogue({{text, text}, {"#", text}});
    task.task.SshPassword = text;
    const TaskFileTask read = roundTrip(task);
    EXPECT_EQ(read.dialogue.ExpectStrings[0], text);
    EXPECT_EQ(read.dialogue.SendStrings[0], text);
    EXPECT_EQ(read.dialogue.SendStrings[1], text);
    EXPECT_EQ(read.task.SshPassword, text);
}

// The literal is split after \x01 because a hex escape takes in every hex digit that follows:
// \x01f would be the single character 0x1f. The Nul case passes its length, 3, since a QByteArray
// made from a bare literal ends at the first zero byte. In Backslashes, \x41 is four plain
// characters that would turn into "A" if they were unescaped once too often.
INSTANTIATE_TEST_SUITE_P(
    Texts, DialogueText,
    ::testing::Values(DialogueTextCase{"Wildcard", " "},
                      DialogueTextCase{"Quotes", "say \"hi\" and \"bye\""},
                      DialogueTextCase{"LeadingQuote", "\"quoted\""},
                      DialogueTextCase{"Commas", "a,b, c,"},
                      DialogueTextCase{"Semicolon", "show ver ; exit"},
                      DialogueTextCase{"BlanksAtBothEnds", "  padded\t"},
                      DialogueTextCase{"BlanksInside", "show   running-config"},
                      DialogueTextCase{"Backslashes", "C:\\path\\x41\\\\"},
                      DialogueTextCase{"NonAscii", "Пароль: ü 密码 ✓"},
                      DialogueTextCase{"ControlCharacters", "a\tb\rc\nd\x1b[0m\x01" "f\x7f"},
                      DialogueTextCase{"Nul", QByteArray("a\0b", 3)},
                      DialogueTextCase{"TypeLikeValue", "@ByteArray(abc)"},
                      DialogueTextCase{"DoubledAt", "@@x"},
                      DialogueTextCase{"CommentSigns", "# ; [Task] key=value"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskFileWriterTest, FileIsPrivateWhateverTheUmaskAndReplacesAnOpenOne)
{
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Mode 0606 on the old file would show up in the check below if the new file inherited it.
    ASSERT_TRUE(
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    // With a umask of 0 nothing is masked off, so 0600 has to come from the writer itself. The
    // umask belongs to the whole process, so it is put back right after the write.
    const mode_t umask = ::umask(0);
    const auto written = WriteTaskFile(path(), FullSshTask());
    ::umask(umask);
    EXPECT_FALSE(written) << written->toStdString();
    EXPECT_EQ(FileMode(path()), 0600u);
    EXPECT_TRUE(fileText().startsWith("[Task]\n"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("core.task")}) << "no temporary file is left";
}

// The spoil function breaks one thing in an otherwise good task; problem only has to occur
// somewhere in the returned text.
struct UnwritableCase {
    const char *name;
    void (*spoil)(TaskFileTask &);
    const char *problem;
};

void PrintTo(const UnwritableCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnwritableTask : public TaskFileWriterTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableTask, IsRefusedNamingTheFieldAndLeavesTheOldFile)
{
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    TaskFileTask task = FullSshTask();
    GetParam().spoil(task);
    const auto written = WriteTaskFile(path(), task);
    // Fatal, because the next line dereferences the problem.
    ASSERT_TRUE(written);
    EXPECT_NE(written->indexOf(QString::fromUtf8(GetParam().problem)), -1) << written->toStdString();
    EXPECT_EQ(fileText(), "old");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("core.task")});
}

// Messages number lines from 1, so SendStrings[1] is reported as 2\Send. The byte 0xe9 opens a
// three-byte UTF-8 sequence that is missing here, and 0xff occurs nowhere in UTF-8. The sample
// dialogue has two lines, so lowering SendCount to 1 gives "2 expect and 1 send".
INSTANTIATE_TEST_SUITE_P(
    Tasks, UnwritableTask,
    ::testing::Values(
        UnwritableCase{"SendNotUtf8", [](TaskFileTask &t) { t.dialogue.SendStrings[1] = "caf\xe9"; },
                       "[Dialogue] 2\\Send is not UTF-8 text"},
        UnwritableCase{"PasswordNotUtf8", [](TaskFileTask &t) { t.task.SshPassword = "\xff"; },
                       "[Task] SshPassword is not UTF-8 text"},
        UnwritableCase{"EmptyExpect", [](TaskFileTask &t) { t.dialogue.ExpectStrings[0].clear(); },
                       "[Dialogue] 1\\Expect is empty"},
        UnwritableCase{"NoLines", [](TaskFileTask &t) { t.dialogue = ATCommand{}; },
                       "[Dialogue] size: the dialogue must have from 1 to 100 lines, not 0"},
        UnwritableCase{"SendMissing", [](TaskFileTask &t) { t.dialogue.SendCount = 1; },
                       "[Dialogue] size: the dialogue has 2 expect and 1 send strings"},
        UnwritableCase{"StartNoDate", [](TaskFileTask &t) { t.task.StartDate = "28.03.2027"; },
                       "[Schedule] Start: the task's start is no date and time"}),
    [](const auto &info) { return std::string(info.param.name); });

// The first write finds no file and succeeds; the second must fail and leave both the content and
// the folder as they were.
TEST_F(TaskFileWriterTest, KeepingAnExistingFileRefusesToWriteOverIt)
{
    ASSERT_FALSE(WritePrivateFile(path(), "first", ExistingFile::Keep));
    EXPECT_EQ(FileMode(path()), 0600u);

    const auto second = WritePrivateFile(path(), "second", ExistingFile::Keep);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, path() + QStringLiteral(" is there already"));
    EXPECT_EQ(fileText(), "first");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("core.task")}) << "no temporary file is left";
}

TEST_F(TaskFileWriterTest, UnwritableFolderIsTold)
{
    const auto written = WriteTaskFile(QStringLiteral("/nonexistent/core.task"), FullSshTask());
    ASSERT_TRUE(written);
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(written->startsWith(QStringLiteral("/nonexistent/core.task can not be written: ")))
        << written->toStdString();
}

}  // namespace
