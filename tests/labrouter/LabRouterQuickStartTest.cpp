// The manual's Quick start against the lab router as a newcomer meets it: the
// program tessaly-lab-router on 127.0.0.1:2323, a Telnet login, a backup task
// run by tessaly-cli run-task, a change made on the router, a second backup,
// and the comparison of the two. In a private network namespace.
#include "CliRun.h"
#include "Eventually.h"
#include "TestFolder.h"

#include "net/NetworkError.h"
#include "net/TcpConnection.h"
#include "net/TelnetClient.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

constexpr uint16_t QuickStartPort = 2323;

// The Quick start's task: the dialogue its step 7 records.
const QByteArray TaskFile = R"([Task]
Method=Telnet
Target=127.0.0.1:2323
Database=lab-r1

[Dialogue]
size=5
1\Expect=Username:
1\Send=admin
2\Expect=Password:
2\Send=lab-pass
3\Expect=lab-r1#
3\Send=terminal length 0
4\Expect=lab-r1#
4\Send=show running-config
5\Expect=lab-r1#
5\Send=exit
)";

// A Telnet session as the program's terminal holds one: what arrives is kept,
// lines are typed a character at a time.
class TelnetSession {
public:
    TelnetSession()
        : client_([this](const QByteArray &block, std::stop_token) {
              const std::lock_guard lock(mutex_);
              received_ += block;
          })
    {
        client_.connectTo(Ipv4Address{0x7f000001}, QuickStartPort);
    }
    void typeLine(const QByteArray &line)
    {
        for (const char c : line + '\r')
            client_.sendCharacter(c);
    }
    QByteArray received() const
    {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    bool shows(const QByteArray &text) const
    {
        return Eventually([&] { return received().contains(text); });
    }
    bool closedByTheRouter() const
    {
        return Eventually([&] { return !client_.isConnected(); });
    }

private:
    mutable std::mutex mutex_;
    QByteArray received_;
    TelnetClient client_;
};

class LabRouterQuickStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        router_.setProgram(QStringLiteral(TESSALY_LAB_ROUTER));
        router_.setArguments({"--port", QString::number(QuickStartPort)});
        router_.start();
        ASSERT_TRUE(router_.waitForStarted(10'000));
        ASSERT_TRUE(router_.waitForReadyRead(10'000)) << router_.readAllStandardError().constData();
        ASSERT_TRUE(router_.readAllStandardOutput().startsWith("Tessaly's lab router listens on 127.0.0.1:2323"));
        folder.createBackupDb(QStringLiteral("lab-r1"));
        folder.write(QStringLiteral("DiffIgnore.txt"), "^Building configuration\n^Current configuration\n"
                                                       "^! Last configuration change at \\d\n");
    }
    void TearDown() override
    {
        router_.kill();
        router_.waitForFinished(10'000);
    }

    // One run of the task; the record it stored.
    QString backUp()
    {
        // Records are named to the second: the next starts in a second of its own.
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == second)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const CliRun run = RunCli({"run-task", "--folder", folder.path(), taskFile});
        EXPECT_EQ(run.status, 0) << run.err.constData();
        const QRegularExpressionMatch stored =
            QRegularExpression(QStringLiteral("^lab-r1\\t(Backup_[^\\t\\n]+)\\n$")).match(QString::fromUtf8(run.out));
        EXPECT_TRUE(stored.hasMatch()) << run.out.constData();
        return stored.captured(1);
    }

    TestFolder folder;
    Scratch scratch;
    const QString taskFile = [this] {
        const QString path = scratch.write(QStringLiteral("lab-r1.task"), TaskFile);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }();

private:
    QProcess router_;
};

// Its password is in the manual: nothing but 127.0.0.1 reaches it, not even
// the rest of loopback.
TEST_F(LabRouterQuickStart, ListensOn127001Only)
{
    EXPECT_NO_THROW(ConnectTcp(Ipv4Address{0x7f000001}, QuickStartPort, std::chrono::seconds(10)));
    EXPECT_THROW(ConnectTcp(Ipv4Address{0x7f000002}, QuickStartPort, std::chrono::seconds(10)), NetworkError);
}

TEST_F(LabRouterQuickStart, TelnetLoginBackupsAndTheirComparison)
{
    {
        TelnetSession session;
        ASSERT_TRUE(session.shows("Username: "));
        session.typeLine("admin");
        ASSERT_TRUE(session.shows("Password: "));
        session.typeLine("lab-pass");
        ASSERT_TRUE(session.shows("lab-r1#"));
        session.typeLine("show version");
        ASSERT_TRUE(session.shows("Configuration register is 0x2102\r\nlab-r1#"));
        session.typeLine("exit");
        EXPECT_TRUE(session.closedByTheRouter());
        EXPECT_FALSE(session.received().contains("lab-pass"));
    }

    const QString first = backUp();
    const CliRun shown = RunCli({"show", "--folder", folder.path(), "lab-r1", first});
    EXPECT_TRUE(shown.out.contains("show running-config\r\nBuilding configuration...")) << shown.out.constData();
    EXPECT_TRUE(shown.out.contains("\r\nend\r\nlab-r1#")) << shown.out.constData();
    EXPECT_FALSE(shown.out.contains("--More--"));

    {
        TelnetSession session;
        ASSERT_TRUE(session.shows("Username: "));
        for (const QByteArray line : {"admin", "lab-pass", "configure terminal", "interface GigabitEthernet0/0",
                                      "description uplink to ISP (circuit 4711, 200 Mbit/s)", "end", "exit"})
            session.typeLine(line);
        EXPECT_TRUE(session.closedByTheRouter());
        EXPECT_FALSE(session.received().contains("% Invalid")) << session.received().constData();
    }
    const QString second = backUp();

    const CliRun diff = RunCli({"diff", "--folder", folder.path(), "lab-r1", first, second});
    EXPECT_EQ(diff.status, 1) << diff.err.constData();
    const QByteArrayList changed = [&] {
        QByteArrayList lines;
        for (const QByteArray &line : diff.out.split('\n'))
            if ((line.startsWith('+') || line.startsWith('-')) && !line.startsWith("+++") && !line.startsWith("---"))
                lines += line.trimmed();
        return lines;
    }();
    EXPECT_EQ(changed, (QByteArrayList{"- description uplink to ISP (circuit 4711)",
                                       "+ description uplink to ISP (circuit 4711, 200 Mbit/s)"}))
        << diff.out.constData();
}

}  // namespace
