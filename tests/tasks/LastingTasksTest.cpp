// The window's tasks in their files: written at Confirm, loaded at the next
// start as if just confirmed, with the starts a closed program missed counted
// on a clock the tests set, and every file that is not loaded said.
#include "tasks/files/TaskFolder.h"
#include "tasks/lasting/LastingTasks.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/model/TaskModel.h"
#include "tasks/schedule/TaskScheduler.h"
#include "tasks/runs/TaskRunLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// A looping task that only runs, without a database, and leaves its remaining fields at their
// defaults. Hours and minutes are texts, as in the task itself; a caller sets LoopEnabled back to
// false for a task that starts once.
ATTask Looping(const QByteArray &date, const QByteArray &time, const QByteArray &hours, const QByteArray &minutes)
{
    ATTask task;
    task.RunOnly = true;
    task.TargetIp = "10.0.0.1";
    task.StartDate = date;
    task.StartTime = time;
    task.LoopEnabled = true;
    task.LoopHours = hours;
    task.LoopMinutes = minutes;
    return task;
}

// Two lines, the first with the single blank as wildcard, so that loading has an order to keep.
ATCommand Dialogue()
{
    ATCommand dialogue;
    EXPECT_TRUE(dialogue.AppendExpectString(" ") && dialogue.AppendSendString("show running-config"));
    EXPECT_TRUE(dialogue.AppendExpectString("#") && dialogue.AppendSendString("exit"));
    return dialogue;
}

// The folder stands in for the program's own, and the table starts empty, as at a program start.
// Tests set the clock through now, which both load and the scheduler read.
class LastingTasksTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return TasksFolder(folder.path()) + QLatin1Char('/') + name; }

    // Saves through the program's own writer, where an empty result means that the file was
    // written.
    QString save(const QString &name, const ATTask &task)
    {
        const QString path = file(name);
        EXPECT_EQ(SaveTaskFile(path, task, Dialogue()), std::nullopt);
        return path;
    }

    // Puts down a file the program's writer would not produce: incomplete, of another kind, or
    // readable by others. A failed assert leaves only this helper, not the test that called it.
    void write(const QString &name, const QByteArray &text, QFile::Permissions permissions)
    {
        QDir().mkpath(TasksFolder(folder.path()));
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        ASSERT_TRUE(out.setPermissions(permissions));
    }

    std::vector<UnloadedTaskFile> load()
    {
        return LoadTaskFiles(tasks, TaskFolderFiles(folder.path()), folder.path(), now);
    }

    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(17, 0, 0));
    TaskModel tasks;
    // Declared after the clock and the table it uses. The clock function reads now at each call,
    // so a later change of now counts at once. The run function returns an empty report, so a task
    // that came due would contact no device.
    TaskScheduler scheduler{tasks, {}, [this] { return now; },
                            [](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &) { return TaskRunReport{}; }};
};

TEST_F(LastingTasksTest, ATaskFileIsPrivateAndLoadsBackWithEveryFieldAndItsFile)
{
    // The fields are given telling values so that one lost on the way shows up. The semicolon,
    // quotes and blank in the SSH password and the comma in the mail password could be mistaken
    // for syntax in a file of sections and keys.
    ATTask task = Looping("2026-12-16", "06:30:00", "24", "0");
    task.RunOnly = false;
    task.DbFileName = "CoreBackups.db";
    task.UseTelnet = false;
    task.TargetIp = "192.0.2.10";
    task.SshUser = "backup";
    task.SshPassword = "pa;ss \"word\"";
    task.SendAlarm = true;
    task.MailChanges = true;
    task.AlarmKeyword = "% Error";
    task.AdminEmail = "NOC <noc@example.org>";
    task.MailSender = "tessaly@example.org";
    task.SmtpUser = "mailer";
    task.SmtpPassword = "mail,pw";
    task.SmtpServer = "smtp.example.org";
    task.SmtpPort = 465;
    task.MailSecurity = SmtpSecurity::Tls;
    task.VerifyCertificate = false;
    task.LineSeconds = 45;
    task.QuietSeconds = 5;
    const QString path = save(QStringLiteral("core.task"), task);

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask leaves the nine permission bits and drops the file type. The file holds passwords
    // in readable form, so only its owner may read it, and only the owner may enter the folder.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(TasksFolder(folder.path())).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // This task stores its output, so loading makes its database in ConfDB and would refuse the
    // file without that folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ConfDB")));

    EXPECT_TRUE(load().empty());

    ASSERT_EQ(tasks.TaskCount(), 1);
    const ATTask &loaded = tasks.Task(0);
    EXPECT_EQ(tasks.TaskFile(0), path);
    EXPECT_EQ(loaded.RunOnly, false);
    EXPECT_EQ(loaded.DbFileName, task.DbFileName);
    EXPECT_EQ(loaded.LoopEnabled, true);
    EXPECT_EQ(loaded.StartDate, task.StartDate);
    EXPECT_EQ(loaded.StartTime, task.StartTime);
    EXPECT_EQ(loaded.LoopHours, task.LoopHours);
    EXPECT_EQ(loaded.LoopMinutes, task.LoopMinutes);
    EXPECT_EQ(loaded.UseTelnet, false);
    EXPECT_EQ(loaded.TargetIp, task.TargetIp);
    EXPECT_EQ(loaded.SshUser, task.SshUser);
    EXPECT_EQ(loaded.SshPassword, task.SshPassword);
    EXPECT_EQ(loaded.SendAlarm, true);
    EXPECT_EQ(loaded.MailChanges, true);
    EXPECT_EQ(loaded.AlarmKeyword, task.AlarmKeyword);
    EXPECT_EQ(loaded.AdminEmail, task.AdminEmail);
    EXPECT_EQ(loaded.MailSender, task.MailSender);
    EXPECT_EQ(loaded.SmtpUser, task.SmtpUser);
    EXPECT_EQ(loaded.SmtpPassword, task.SmtpPassword);
    EXPECT_EQ(loaded.SmtpServer, task.SmtpServer);
    EXPECT_EQ(loaded.SmtpPort, task.SmtpPort);
    EXPECT_EQ(loaded.MailSecurity, task.MailSecurity);
    EXPECT_EQ(loaded.VerifyCertificate, false);
    EXPECT_EQ(loaded.LineSeconds, 45);
    EXPECT_EQ(loaded.QuietSeconds, 5);
    const ATCommand &dialogue = tasks.Dialogue(0);
    ASSERT_EQ(dialogue.SendCount, 2);
    EXPECT_EQ(dialogue.ExpectStrings[0], " ");
    EXPECT_EQ(dialogue.SendStrings[1], "exit");
    EXPECT_EQ(tasks.State(0), TaskState::Waiting);
}

// A start written in the file, the moment the program starts again, and what must come of the two.
struct MissedStartsCase {
    const char *name;
    ATTask task;
    const char *now;  // ISO, in the zone the test names
    QByteArray next;  // the start date and time the task resumes at
    QByteArray logged;  // the run log's event; empty: no line
};

void PrintTo(const MissedStartsCase &c, std::ostream *out)
{
    *out << c.name;
}

class MissedStarts : public LastingTasksTest, public ::testing::WithParamInterface<MissedStartsCase> {};

TEST_P(MissedStarts, ALoopingTaskResumesAtItsNextStartAndTheLogCountsTheMissedOnes)
{
    const MissedStartsCase &c = GetParam();
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    now = QDateTime::fromString(QString::fromLatin1(c.now), Qt::ISODate);
    // The text has no offset and is read as local time. setTimeZone keeps the date and time of day
    // and changes only the zone, so the cases mean the same on a machine in another zone.
    now.setTimeZone(berlin);
    const QString path = save(QStringLiteral("looping.task"), c.task);

    ASSERT_TRUE(load().empty());

    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.Task(0).StartDate + ' ' + tasks.Task(0).StartTime, c.next);
    EXPECT_EQ(tasks.State(0), TaskState::Waiting);
    QFile log(TaskRunLogPath(folder.path()));
    // A log that does not exist counts as empty, so a case without missed starts passes whether or
    // not the file was made.
    const QByteArray written = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    if (c.logged.isEmpty()) {
        EXPECT_TRUE(written.isEmpty()) << written.constData();
        return;
    }
    // One line with tabs between its fields: the moment of loading, the task file, the method, the
    // target, the event and its text. A looping task resumes quietly otherwise, so this line is
    // where the missed starts can be seen.
    const QByteArray expected = DateTimeText(now) + "\ttask file " + path.toUtf8() +
                                "\tTelnet\t10.0.0.1\tmissed starts\t" + c.logged +
                                " missed while the program was closed; next start " + c.next + "\n";
    EXPECT_EQ(written, expected);

    // The file keeps the new start: the next program start counts from there.
    TaskModel again;
    // A new table and scheduler play the next program start, at the same moment and from the same
    // file.
    TaskScheduler scheduler{again, {}, [this] { return now; },
                            [](const TaskSpec &, TaskRunSlot, const TaskRunEnvironment &) { return TaskRunReport{}; }};
    ASSERT_TRUE(LoadTaskFiles(again, {path}, folder.path(), now).empty());
    EXPECT_EQ(again.Task(0).StartDate + ' ' + again.Task(0).StartTime, c.next);
    // The log is still open and was read to its end, so this returns only what the second load
    // appended.
    EXPECT_EQ(log.readAll(), QByteArray()) << "nothing missed the second time";
}

// A start is missed once its second has passed; one due exactly now still runs. From 08:00:00 in
// steps of 2:15, the starts at 08:00, 10:15, 12:30 and 14:45 lie before 16:59:59, so four are
// missed and 17:00:00 is next. The daily task misses 28, 29 and 30 March; counting plain hours
// over the clock change would move it to 07:30. The weekly one misses six Tuesdays, from 10
// November to 15 December, and resumes on 22 December.
INSTANTIATE_TEST_SUITE_P(
    Loading, MissedStarts,
    ::testing::Values(
        MissedStartsCase{"StartStillAhead", Looping("2026-12-15", "18:00:00", "2", "15"), "2026-12-15T17:00:00",
                         "2026-12-15 18:00:00", {}},
        MissedStartsCase{"StartThisVerySecondIsNotMissed", Looping("2026-12-15", "17:00:00", "2", "15"),
                         "2026-12-15T17:00:00", "2026-12-15 17:00:00", {}},
        MissedStartsCase{"OneSecondLateMissesOne", Looping("2026-12-15", "17:00:00", "2", "15"),
                         "2026-12-15T17:00:01", "2026-12-15 19:15:00", "1 start"},
        MissedStartsCase{"FourIntervalsOfTwoHoursAndAQuarter", Looping("2026-12-15", "08:00:00", "2", "15"),
                         "2026-12-15T16:59:59", "2026-12-15 17:00:00", "4 starts"},
        // Whole days keep the time of day over the change to summer time.
        MissedStartsCase{"DailyOverTheClockChange", Looping("2026-03-28", "06:30:00", "24", "0"),
                         "2026-03-30T07:00:00", "2026-03-31 06:30:00", "3 starts"},
        MissedStartsCase{"WeeklyClosedForAMonth", Looping("2026-11-10", "03:00:00", "168", "0"),
                         "2026-12-15T17:00:00", "2026-12-22 03:00:00", "6 starts"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LastingTasksTest, AOneShotTaskWhoseStartPassedLoadsAsStartPassed)
{
    // One second before now. With the loop off there is no later start to move to, so the task is
    // listed but gets no timer.
    ATTask task = Looping("2026-12-15", "16:59:59", "0", "0");
    task.LoopEnabled = false;
    save(QStringLiteral("once.task"), task);

    EXPECT_TRUE(load().empty());

    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.State(0), TaskState::StartPassed);
    EXPECT_FALSE(tasks.TaskTimerActive(0));
}

// The letters in front of the names fix the order in which the files are loaded and reported.
// Three files are refused, each for its own reason, and none of them keeps the good one from
// loading.
TEST_F(LastingTasksTest, EveryFileNotLoadedIsSaidWithWhyAndErrorsGoToTheRunLog)
{
    save(QStringLiteral("a-good.task"), Looping("2026-12-16", "06:30:00", "1", "0"));
    write(QStringLiteral("b-no-target.task"), "[Task]\nMethod=Telnet\n[Dialogue]\nsize=1\n1\\Expect=\" \"\n1\\Send=x\n",
          QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray dialogue = "[Dialogue]\nsize=1\n1\\Expect=\" \"\n1\\Send=x\n";
    // Holds a password and may be read by other users, which is enough to refuse it although its
    // content is complete as far as the target and login go.
    write(QStringLiteral("c-readable.task"),
          "[Task]\nMethod=SSH\nTarget=10.0.0.2\nSshUser=u\nSshPassword=p\n" + dialogue,
          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Has no [Schedule] section, so the window cannot schedule it. It is reported to the caller,
    // but adds no line to the run log, unlike the two before it.
    write(QStringLiteral("d-command-line.task"), "[Task]\nMethod=Telnet\nTarget=10.0.0.3\n" + dialogue,
          QFile::ReadOwner | QFile::WriteOwner);
    write(QStringLiteral("ignored.txt"), "not a task", QFile::ReadOwner | QFile::WriteOwner);
    // The leading dot hides it, and ignored.txt has another ending; neither is taken for a task
    // file, so neither appears among the refused.
    write(QStringLiteral(".hidden.task"), "not a task either", QFile::ReadOwner | QFile::WriteOwner);

    const std::vector<UnloadedTaskFile> unloaded = load();

    ASSERT_EQ(tasks.TaskCount(), 1);
    EXPECT_EQ(tasks.TaskFile(0), file(QStringLiteral("a-good.task")));
    ASSERT_EQ(unloaded.size(), 3u);
    EXPECT_EQ(unloaded[0].path, file(QStringLiteral("b-no-target.task")));
    EXPECT_TRUE(unloaded[0].why.contains(QStringLiteral("Target"))) << unloaded[0].why.toStdString();
    EXPECT_EQ(unloaded[1].path, file(QStringLiteral("c-readable.task")));
    EXPECT_FALSE(unloaded[1].why.isEmpty());
    EXPECT_EQ(unloaded[2].path, file(QStringLiteral("d-command-line.task")));
    EXPECT_TRUE(unloaded[2].why.contains(QStringLiteral("[Schedule]"))) << unloaded[2].why.toStdString();

    QFile log(TaskRunLogPath(folder.path()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Two lines that each end in a line break split into three parts, the last of them empty.
    const QByteArrayList lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3) << "two errors, then the end of the last line";
    // chopped(1) takes off the line break, which the split has already removed from the other
    // side.
    EXPECT_EQ(lines[0], NotLoadedLogLine(now, unloaded[0].path, unloaded[0].why).chopped(1));
    EXPECT_EQ(lines[1], NotLoadedLogLine(now, unloaded[1].path, unloaded[1].why).chopped(1));
}

TEST_F(LastingTasksTest, ATaskThatStoresGetsItsDatabaseMadeAtLoadOrIsNotLoaded)
{
    ATTask stores = Looping("2026-12-16", "06:30:00", "1", "0");
    stores.RunOnly = false;
    stores.DbFileName = "Edge.db";
    const QString path = save(QStringLiteral("edge.task"), stores);
    const QString database = folder.path() + QStringLiteral("/ConfDB/Edge.db");

    // No folder ConfDB: the database cannot be made.
    std::vector<UnloadedTaskFile> unloaded = load();
    ASSERT_EQ(unloaded.size(), 1u);
    EXPECT_TRUE(unloaded[0].why.startsWith(QStringLiteral("Database Edge can not be created")))
        << unloaded[0].why.toStdString();
    // A task whose database cannot be made takes no slot, so the same file can be loaded again
    // once the folder is there.
    EXPECT_EQ(tasks.TaskCount(), 0);

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ConfDB")));
    EXPECT_TRUE(LoadTaskFiles(tasks, {path}, folder.path(), now).empty());
    EXPECT_TRUE(QFile::exists(database));
    TaskModel again;
    EXPECT_TRUE(LoadTaskFiles(again, {path}, folder.path(), now).empty()) << "a database that is there is kept";
}

TEST_F(LastingTasksTest, AFullTableLeavesTheRestOfTheFilesUnloadedAndSaysSo)
{
    // The same task is confirmed over and over; equal tasks each take a slot of their own.
    for (int i = 0; i < TaskModel::Capacity; ++i) {
        ASSERT_EQ(tasks.ConfirmTask(Looping("2026-12-16", "06:30:00", "1", "0"), Dialogue()),
                  ConfirmOutcome::Confirmed);
    }
    save(QStringLiteral("one-too-many.task"), Looping("2026-12-16", "06:30:00", "1", "0"));

    const std::vector<UnloadedTaskFile> unloaded = load();

    ASSERT_EQ(unloaded.size(), 1u);
    // The number is written out here, so this line has to follow a change of TaskModel::Capacity.
    EXPECT_EQ(unloaded[0].why, QStringLiteral("Not scheduled: 100 tasks are scheduled already."));
    // Frees a slot in the middle. The next task loaded takes index 3 itself, and its file is
    // recorded under that index.
    ASSERT_TRUE(tasks.DeleteTask(3));
    EXPECT_TRUE(LoadTaskFiles(tasks, {unloaded[0].path}, folder.path(), now).empty()) << "a freed slot takes it";
    EXPECT_EQ(tasks.TaskFile(3), unloaded[0].path);
}

// The name is the target, a blank and the database without ".db". The colon before the port
// becomes an underscore.
TEST_F(LastingTasksTest, NewFileNamesComeFromTargetAndDatabaseAndNeverTakeAnExistingFile)
{
    ATTask stores = Looping("2026-12-16", "06:30:00", "1", "0");
    stores.RunOnly = false;
    stores.DbFileName = "Core.db";
    stores.TargetIp = "10.0.0.1:2323";
    EXPECT_EQ(NewTaskFilePath(folder.path(), stores), file(QStringLiteral("10.0.0.1_2323 Core.task")));
    save(QStringLiteral("10.0.0.1_2323 Core.task"), stores);
    // With the plain name and " 2" both taken, the count goes on to " 3"; with only the plain name
    // taken it would stop at " 2".
    save(QStringLiteral("10.0.0.1_2323 Core 2.task"), stores);
    EXPECT_EQ(NewTaskFilePath(folder.path(), stores), file(QStringLiteral("10.0.0.1_2323 Core 3.task")));
    // A task that only runs has no database to name, so "run only" takes its place.
    EXPECT_EQ(NewTaskFilePath(folder.path(), Looping("2026-12-16", "06:30:00", "1", "0")),
              file(QStringLiteral("10.0.0.1 run only.task")));
}

}  // namespace
