// tessaly-cli run-task end to end, against the scripted Telnet device on
// 127.0.0.1:23 in a private network namespace.
#include "CliRun.h"
#include "ScriptedTelnetDevice.h"
#include "TestFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Device = ScriptedTelnetDevice;

const QByteArray TelnetPassword = "s3cret-telnet";
const QByteArray Configuration = "hostname core-01\r\ninterface Gi0/1\r\n description uplink\r\n!\r\nend\r\n";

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
    QString taskFile(const QByteArray &text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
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
    Device device(LoginAndShowRun());

    const CliRun run = runTask(taskFile(TaskFile));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    const QRegularExpression named(
        QStringLiteral("^CoreBackups\\t(Backup_\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\n$"));
    const QRegularExpressionMatch match = named.match(QString::fromUtf8(run.out));
    ASSERT_TRUE(match.hasMatch()) << run.out.constData();
    const QString record = match.captured(1);

    const CliRun shown = RunCli({"show", "--folder", folder.path(), "CoreBackups", record});
    EXPECT_EQ(shown.status, 0) << shown.err.constData();
    EXPECT_TRUE(shown.out.startsWith("Username: ")) << shown.out.constData();
    EXPECT_TRUE(shown.out.contains(Configuration + "core-01#")) << shown.out.constData();

    const QByteArray text = log();
    EXPECT_TRUE(text.endsWith("\ttask 1\tTelnet\t127.0.0.1\tstored\t" + record.toUtf8() + "\tCoreBackups.db\t"
                              + QByteArray::number(shown.out.size()) + " bytes\n"))
        << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_FALSE(text.contains(TelnetPassword));
}

TEST_F(RunTaskCliTest, BadTaskFileNamesTheKeyAndRunsNothing)
{
    Device device(LoginAndShowRun());
    const QString path = taskFile(QByteArray(TaskFile).replace("Method=Telnet", "Method=Rlogin"));

    const CliRun run = runTask(path);

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, path.toUtf8() + ": [Task] Method must be Telnet or SSH, not \"Rlogin\"\n");
    EXPECT_EQ(device.connectionCount(), 0);
    EXPECT_FALSE(folder.exists(QStringLiteral("TaskRuns.log")));
}

TEST_F(RunTaskCliTest, WorldReadableFileWithAPasswordIsRefused)
{
    Device device(LoginAndShowRun());
    const QString path = taskFile(TaskFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const CliRun run = runTask(path);

    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, path.toUtf8() + ": the file holds a password ([Dialogue] 2\\Send) and can be read by its group "
                                       "or by others: make it private with chmod 600 " + path.toUtf8() + "\n");
    EXPECT_EQ(device.connectionCount(), 0);
    EXPECT_FALSE(folder.exists(QStringLiteral("TaskRuns.log")));
}

TEST_F(RunTaskCliTest, UnreachableTargetFailsInWordsAndIsLogged)
{
    const CliRun run = runTask(taskFile(TaskFile));

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    ASSERT_TRUE(run.err.startsWith("Telnet run of 127.0.0.1 failed: ")) << run.err.constData();
    const QByteArray why = run.err.mid(qstrlen("Telnet run of 127.0.0.1 failed: ")).trimmed();
    EXPECT_TRUE(why.contains("Connection refused")) << why.constData();
    const QByteArray text = log();
    EXPECT_TRUE(text.endsWith("\ttask 1\tTelnet\t127.0.0.1\tfailed\t" + why + "\n")) << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(RunTaskCliTest, RunOnlyTaskPrintsNothingAndStoresNothing)
{
    Device device(LoginAndShowRun());

    const CliRun run = runTask(taskFile(QByteArray(TaskFile).replace("Database=CoreBackups\n", "")));

    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(folder.exists(QStringLiteral("ConfDB/CoreBackups.db")));
    EXPECT_TRUE(log().contains("\ttask 1\tTelnet\t127.0.0.1\trun only\t")) << log().constData();
}

}  // namespace
