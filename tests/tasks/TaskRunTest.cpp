// RunTask in a private network namespace where nothing listens: every run
// that starts fails at its connect, which is all these tests need.
#include "tasks/runs/TaskRun.h"
#include "tasks/model/TaskScheduler.h"
#include "tasks/runs/TaskFileLock.h"
#include "tasks/runs/TaskRunLog.h"

#include <QCoreApplication>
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

std::string MethodName(const ::testing::TestParamInfo<Method> &info)
{
    return info.param == Method::Telnet ? "Telnet" : "Ssh";
}

class RunTaskTest : public ::testing::TestWithParam<Method> {
protected:
    RunTaskTest()
    {
        env.programFolder = folder.path();
        env.showMessage = [this](const QString &message) { messages.append(message); };
        limits.telnet.connect = 2s;
        limits.telnet.releaseWait = 0ms;
        limits.ssh.wait = 2s;
        limits.ssh.silence = 2s;
        limits.ssh.overall = 5s;
    }

    // A task with a login, an alarm and a dialogue, confirmed at index 0.
    void confirm()
    {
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
        ATCommand *dialogue = model.NewDialogue();
        ASSERT_TRUE(dialogue->AppendExpectString("Password:"));
        ASSERT_TRUE(dialogue->AppendSendString("telnet-pw"));
        ASSERT_EQ(model.ConfirmTask(task), ConfirmOutcome::Confirmed);
    }

    QByteArray log() const
    {
        QFile file(TaskRunLogPath(folder.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    TaskModel model;
    TaskRunEnvironment env;
    TaskRunLimits limits;
    QStringList messages;
};

TEST_P(RunTaskTest, StartWhileThePreviousRunIsUnderWayRunsNothingAndIsLogged)
{
    confirm();
    const bool telnet = GetParam() == Method::Telnet;
    TelnetPara *previousTelnetRun = telnet ? model.StartTelnetRun(0) : nullptr;
    ASSERT_TRUE(telnet ? previousTelnetRun != nullptr : model.BeginSshRun(0));

    const TaskRunReport report = RunTask(model, 0, env, limits);
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, QStringLiteral("the previous run of the task is still under way"));
    const QList<QByteArray> lines = log().split('\n');
    ASSERT_EQ(lines.size(), 2) << log().constData();
    EXPECT_TRUE(lines[0].contains(QByteArray("\ttask 1\t") + (telnet ? "Telnet" : "SSH")
                                  + "\t127.0.0.1\tnot started\tthe previous run of the task is still under way"))
        << lines[0].constData();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(model.TaskTimerActive(0)) << "a refused start leaves the schedule alone";
    if (telnet)
        EXPECT_EQ(model.TelnetRun(0), previousTelnetRun) << "the previous run keeps its state";
    else
        EXPECT_FALSE(model.BeginSshRun(0)) << "the previous run is still marked as under way";
}

// The window's scheduler meeting a run of the same task file from cron.
TEST_P(RunTaskTest, SchedulerStartWhileAnotherProcessRunsTheTaskFileRunsNothingAndIsLogged)
{
    confirm();
    env.taskFile = folder.filePath(QStringLiteral("core.task"));
    const TaskFileLock cronRun(env.taskFile);
    ASSERT_TRUE(cronRun.held()) << cronRun.failure().toStdString();

    TaskScheduler::RunTaskNow(model, 0, env);
    QCoreApplication::sendPostedEvents();

    const QList<QByteArray> lines = log().split('\n');
    ASSERT_EQ(lines.size(), 2) << log().constData();
    EXPECT_TRUE(lines[0].contains("\ttask file " + env.taskFile.toUtf8() + '\t'
                                  + (GetParam() == Method::Telnet ? "Telnet" : "SSH")
                                  + "\t127.0.0.1\tnot started\tanother run of the task file is under way"))
        << lines[0].constData();
    EXPECT_TRUE(model.TaskTimerActive(0)) << "a refused start leaves the schedule alone";
}

TEST_P(RunTaskTest, FailedRunIsLoggedAndFreesTheTaskForTheNextStart)
{
    confirm();

    const TaskRunReport report = RunTask(model, 0, env, limits);
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(report.succeeded);
    const QByteArray text = log();
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2) << text.constData();
    EXPECT_TRUE(lines[0].contains("\ttask 1\t")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("\t127.0.0.1\tfailed\t" + report.failure.toUtf8())) << lines[0].constData();

    if (GetParam() == Method::Telnet) {
        EXPECT_NE(model.StartTelnetRun(0), nullptr);
    } else {
        EXPECT_TRUE(model.BeginSshRun(0));
        EXPECT_TRUE(model.TaskTimerActive(0)) << "a failed SSH run leaves the schedule alone";
    }
}

TEST_P(RunTaskTest, RunLogThatCannotBeWrittenIsToldToTheUser)
{
    confirm();
    env.programFolder = folder.filePath(QStringLiteral("no-such-folder"));
    if (GetParam() == Method::Telnet)
        ASSERT_NE(model.StartTelnetRun(0), nullptr);
    else
        ASSERT_TRUE(model.BeginSshRun(0));

    RunTask(model, 0, env, limits);

    EXPECT_EQ(messages, QStringList{QStringLiteral("The run log %1/TaskRuns.log can not be written: No such file or "
                                                   "directory")
                                        .arg(env.programFolder)});
}

INSTANTIATE_TEST_SUITE_P(Methods, RunTaskTest, ::testing::Values(Method::Telnet, Method::Ssh), MethodName);

}  // namespace
