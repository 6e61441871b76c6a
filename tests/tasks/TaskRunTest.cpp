// RunTask in a private network namespace where nothing listens: every run
// that starts fails at its connect, which is all these tests need.
#include "tasks/runs/TaskRun.h"
#include "tasks/schedule/TaskScheduler.h"
#include "tasks/runs/TaskFileLock.h"
#include "tasks/runs/TaskRunLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

enum class Method { Telnet, Ssh };

void PrintTo(Method method, std::ostream *out)
{
    *out << (method == Method::Telnet ? "Telnet" : "SSH");
}

// Becomes the last part of each test's name, where gtest takes letters and digits; PrintTo gives
// the text shown for the parameter in messages.
std::string MethodName(const ::testing::TestParamInfo<Method> &info)
{
    return info.param == Method::Telnet ? "Telnet" : "Ssh";
}

// Each test calls confirm() to fill `spec`, hands it to a run together with a claimed slot, and
// then compares the returned report with the line that log() reads back from the temporary folder.
class RunTaskTest : public ::testing::TestWithParam<Method> {
protected:
    RunTaskTest()
    {
        env.programFolder = folder.path();
        env.showMessage = [this](const QString &message) { messages.append(message); };
        // Bounds a run to seconds if its connect is not refused at once. Only the tests that call
        // RunTask pass these limits on.
        limits.telnet.connect = 2s;
        limits.telnet.releaseWait = 0ms;
        limits.ssh.wait = 2s;
        limits.ssh.silence = 2s;
        limits.ssh.overall = 5s;
    }

    // A task with a login, an alarm and a dialogue, numbered 1.
    void confirm()
    {
        // Fills `spec` directly, without a TaskModel. The task number is left as TaskSpec has it,
        // and the log is expected to call it "task 1".
        ATTask task;
        task.UseTelnet = GetParam() == Method::Telnet;
        task.TargetIp = "127.0.0.1";
        task.DbFileName = "CoreBackups.db";
        task.SshUser = "netops";
        task.SshPassword = "ssh-pw";
        task.SendAlarm = true;
        task.AlarmKeyword = "% Error";
        task.AdminEmail = "noc@example.org";
        task.MailSender = "tessaly@example.org";
        task.SmtpUser = "tessaly";
        task.SmtpPassword = "smtp-pw";
        task.SmtpServer = "127.0.0.1";
        spec.task = task;
        // A failed ASSERT leaves only confirm(), not the test that called it.
        ASSERT_TRUE(spec.dialogue.AppendExpectString("Password:"));
        ASSERT_TRUE(spec.dialogue.AppendSendString("telnet-pw"));
    }

    QByteArray log() const
    {
        // A log that can not be opened reads as empty. Splitting that gives one element, so the
        // tests' check for two fails.
        QFile file(TaskRunLogPath(folder.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    TaskSpec spec;
    TaskRunSlots runSlots;
    TaskRunEnvironment env;
    TaskRunLimits limits;
    QStringList messages;
};

TEST_P(RunTaskTest, StartWhileThePreviousRunIsUnderWayRunsNothingAndIsLogged)
{
    confirm();
    const bool telnet = GetParam() == Method::Telnet;
    const TaskRunSlot previousRun = runSlots.Claim(1);
    ASSERT_TRUE(previousRun.held());

    // The second claim is refused, but its empty slot is still passed in: RunTask itself turns the
    // start down and logs it.
    const TaskRunReport report = RunTask(spec, runSlots.Claim(1), env, limits);

    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.refused);
    EXPECT_EQ(report.failure, QStringLiteral("the previous run of the task is still under way"));
    const QList<QByteArray> lines = log().split('\n');
    // One logged line ends in a newline, so the split gives that line and an empty rest.
    ASSERT_EQ(lines.size(), 2) << log().constData();
    EXPECT_TRUE(lines[0].contains(QByteArray("\ttask 1\t") + (telnet ? "Telnet" : "SSH")
                                  + "\t127.0.0.1\tnot started\tthe previous run of the task is still under way"))
        << lines[0].constData();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(report.endsSchedule) << "a refused start leaves the schedule alone";
    EXPECT_TRUE(runSlots.Held(1)) << "the previous run keeps its slot";
}

// The window's scheduler meeting a run of the same task file from cron.
TEST_P(RunTaskTest, SchedulerStartWhileAnotherProcessRunsTheTaskFileRunsNothingAndIsLogged)
{
    confirm();
    // With a task file set, the log line names the file instead of the task number.
    spec.taskFile = folder.filePath(QStringLiteral("core.task"));
    // Only the file lock stands in the way here: the task's run slot is free, so the refusal can
    // not come from there.
    const TaskFileLock cronRun(spec.taskFile);
    ASSERT_TRUE(cronRun.held()) << cronRun.failure().toStdString();

    const TaskRunReport report = TaskScheduler::RunTaskNow(spec, runSlots.Claim(1), env);

    const QList<QByteArray> lines = log().split('\n');
    ASSERT_EQ(lines.size(), 2) << log().constData();
    EXPECT_TRUE(lines[0].contains("\ttask file " + spec.taskFile.toUtf8() + '\t'
                                  + (GetParam() == Method::Telnet ? "Telnet" : "SSH")
                                  + "\t127.0.0.1\tnot started\tanother run of the task file is under way"))
        << lines[0].constData();
    EXPECT_TRUE(report.refused);
    EXPECT_FALSE(report.endsSchedule) << "a refused start leaves the schedule alone";
    // The slot was moved into the call, so it has to be free once the call has returned, even
    // though nothing ran.
    EXPECT_FALSE(runSlots.Held(1)) << "the refused run gave its slot back";
}

TEST_P(RunTaskTest, FailedRunIsLoggedAndFreesTheTaskForTheNextStart)
{
    confirm();

    const TaskRunReport report = RunTask(spec, runSlots.Claim(1), env, limits);

    EXPECT_FALSE(report.succeeded);
    const QByteArray text = log();
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2) << text.constData();
    EXPECT_TRUE(lines[0].contains("\ttask 1\t")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("\t127.0.0.1\tfailed\t" + report.failure.toUtf8())) << lines[0].constData();

    EXPECT_FALSE(runSlots.Held(1)) << "free for the next start";
    // The two methods part here: only the Telnet failure asks for the schedule to end.
    if (GetParam() == Method::Telnet)
        EXPECT_TRUE(report.endsSchedule) << "a failed Telnet run ends the schedule";
    else
        EXPECT_FALSE(report.endsSchedule) << "a failed SSH run leaves the schedule alone";
}

TEST_P(RunTaskTest, RunLogThatCannotBeWrittenIsToldToTheUser)
{
    confirm();
    env.programFolder = folder.filePath(QStringLiteral("no-such-folder"));
    // Holding the slot makes the run a refused one, which shows no message of its own, so the list
    // compared below has just the log's message.
    const TaskRunSlot previousRun = runSlots.Claim(1);

    RunTask(spec, runSlots.Claim(1), env, limits);

    EXPECT_EQ(messages, QStringList{QStringLiteral("The run log %1/TaskRuns.log can not be written: No such file or "
                                                   "directory")
                                        .arg(env.programFolder)});
}

INSTANTIATE_TEST_SUITE_P(Methods, RunTaskTest, ::testing::Values(Method::Telnet, Method::Ssh), MethodName);

}  // namespace
