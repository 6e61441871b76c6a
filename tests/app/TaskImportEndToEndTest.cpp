// A fleet that outlives the program: three devices imported from an inventory
// and a template through "Import Devices...", the program closed before their
// start and started again, and the three tasks run at their start against
// Telnet devices on 127.0.0.1, .2 and .3 port 23 and store their backups,
// which the command line finds. Runs under Xvfb in a network namespace.
#include "ScriptedTelnetDevice.h"
#include "TestFolder.h"
#include "UiCapture.h"

#include "app/ProgramTasks.h"
#include "app/ProgramWindows.h"
#include "tasks/model/DateTimeText.h"
#include "tasks/runs/TaskRunLog.h"
#include "workspace/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Device = ScriptedTelnetDevice;

// Each step waits for the client's line before the next text is sent. The number goes into the
// prompt and the description, so device 2 answers as "Edge2#" with "fleet-e2e-2" and its backup
// can be told from the others.
std::vector<Device::Step> RouterScript(int number)
{
    const QByteArray prompt = "Edge" + QByteArray::number(number) + "#";
    return {Device::Send("\r\nUser Access Verification\r\n\r\nUsername: "),
            Device::Await("admin\r"),
            Device::Send("Password: "),
            Device::Await("secret\r"),
            Device::Send("\r\n" + prompt),
            Device::Await("show running-config\r"),
            Device::Send("show running-config\r\nhostname Edge" + QByteArray::number(number) +
                         "\r\n description fleet-e2e-" + QByteArray::number(number) + "\r\nend\r\n" + prompt),
            Device::Await("exit\r"),
            Device::Close()};
}

// One backup a day from `start`, the login and the device's name from the inventory.
QByteArray Template(const QDateTime &start)
{
    // The ${...} names match the column headings of the inventory, and each row fills in its own
    // values. Name becomes the database, so every device gets a separate one.
    return "[Task]\n"
           "Method=Telnet\n"
           "Target=${Address}\n"
           "Database=${Name}\n"
           "[Schedule]\n"
           "Start=" + DateTimeText(start) + "\n"
           "IntervalHours=24\n"
           "[Dialogue]\n"
           "size=4\n"
           "1\\Expect=Username:\n"
           "1\\Send=${User}\n"
           "2\\Expect=Password:\n"
           "2\\Send=${Password}\n"
           "3\\Expect=#\n"
           "3\\Send=show running-config\n"
           "4\\Expect=#\n"
           "4\\Send=exit\n";
}

// The quotes around Edge3 are CSV quoting and not part of the name; its database is later looked
// up as plain Edge3.
const QByteArray Inventory = "Name,Address,User,Password\n"
                             "Edge1,127.0.0.1,admin,secret\n"
                             "Edge2,127.0.0.2,admin,secret\n"
                             "\"Edge3\",127.0.0.3,admin,secret\n";

// The tabs on both sides make this match a whole field of the log, not the word inside another
// text.
int StoredRuns(const TestFolder &folder)
{
    return static_cast<int>(folder.read(QStringLiteral("TaskRuns.log")).count("\tstored\t"));
}

TEST(TaskImportEndToEnd, ImportedDevicesBackUpAtTheirStartAfterTheProgramStartsAgain)
{
    TestFolder folder;
    std::vector<std::unique_ptr<Device>> devices;
    // All three devices listen on port 23 and differ only by address: number 2 is at 127.0.0.2.
    for (int number = 1; number <= 3; ++number)
        devices.push_back(std::make_unique<Device>(RouterScript(number), 23,
                                                   QByteArray("127.0.0." + QByteArray::number(number)).constData()));
    // Far enough ahead that importing and closing cannot pass it, even on a busy machine.
    QDateTime start = QDateTime::currentDateTime().addSecs(15);
    // The fraction of a second is cut off, so a start of 12:00:15.480 becomes 12:00:15.000. That
    // still leaves at least 14 seconds.
    start = start.addMSecs(-start.time().msec());
    const QString templatePath = folder.write(QStringLiteral("fleet.task"), Template(start));
    const QString inventoryPath = folder.write(QStringLiteral("fleet.csv"), Inventory);

    {
        // This block is the program's first life. Its windows and helpers are destroyed at the
        // closing brace, before a second ProgramWindows opens the same folder.
        MessageCapture captured;
        ScriptedChoosers choosers;
        // The choosers hand out the files in this order: the inventory is asked for first, then
        // the template.
        choosers.files = {inventoryPath, templatePath};
        ProgramWindows windows(folder.path());
        windows.MainForm->show();

        windows.MainForm->ImportDevices->trigger();

        ASSERT_EQ(captured.messages.size(), 1) << captured.messages.join(u'|').toStdString();
        EXPECT_TRUE(captured.messages[0].startsWith(QStringLiteral("3 task files written")))
            << captured.messages[0].toStdString();
        ASSERT_EQ(windows.Tasks.Model.TaskCount(), 3);
        windows.MainForm->close();
    }
    for (const auto &device : devices)
        ASSERT_EQ(device->connectionCount(), 0) << "nothing ran before the start";

    MessageCapture captured;
    ProgramWindows windows(folder.path());
    windows.MainForm->show();
    // Nothing was imported into this second instance, so the three tasks can only come from the
    // files in the folder.
    ASSERT_EQ(windows.Tasks.Model.TaskCount(), 3);
    EXPECT_TRUE(windows.Tasks.Unloaded.empty());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(windows.Tasks.Model.State(index), TaskState::Waiting);

    // The macro keeps the event loop running while it polls, so the scheduler can work. The limit
    // of 60 seconds covers the wait for the start and the three sessions.
    QTRY_COMPARE_WITH_TIMEOUT(StoredRuns(folder), 3, 60'000);
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        // Index 0 is the first connection. The client ends its lines with CR LF, while the script
        // waits only for the CR.
        EXPECT_EQ(devices[number - 1]->received(0), "admin\r\nsecret\r\nshow running-config\r\nexit\r\n");
        const QString database = QStringLiteral("Edge%1").arg(number);
        QProcess cli;
        // The search runs as a separate process on the same folder while the program is still
        // open, so it sees what was really stored on disk.
        cli.start(QStringLiteral(TESSALY_CLI), {"search", "--folder", folder.path(),
                                                QStringLiteral("fleet-e2e-%1").arg(number), database});
        ASSERT_TRUE(cli.waitForFinished(10'000));
        const QString found = QString::fromUtf8(cli.readAllStandardOutput());
        EXPECT_TRUE(found.startsWith(database + QStringLiteral(".db\tBackup_"))) << found.toStdString();
    }
    const QByteArray log = folder.read(QStringLiteral("TaskRuns.log"));
    // Adjoining fields are checked together with their tabs, which ties the task file, the method,
    // the address and the outcome to one log line.
    EXPECT_TRUE(log.contains("\ttask file " + folder.filePath(QStringLiteral("Tasks/Edge1.task")).toUtf8() +
                             "\tTelnet\t127.0.0.1\tstored\t"))
        << log.constData();
    // The scheduled runs must finish without any message box, since nobody may be there to answer
    // it.
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(u'|').toStdString();
    windows.MainForm->close();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
