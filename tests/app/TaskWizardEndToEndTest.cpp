// A backup task as a user makes it: defined in the program's own wizard with a
// recorded dialogue, started by the scheduler on the real clock against a
// Telnet device on 127.0.0.1:23, found afterwards by `tessaly-cli search`, and
// shown "Finished" by the monitor. Runs under Xvfb in a network namespace.
#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"
#include "TestFolder.h"
#include "UiCapture.h"

#include "app/ProgramTasks.h"
#include "app/ProgramWindows.h"
#include "tasks/ui/AutoBkForm.h"
#include "tasks/ui/AutoTaskControlForm.h"
#include "tasks/ui/InteractionControl.h"
#include "tasks/ui/RadioGroup.h"
#include "workspace/MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using Device = ScriptedTelnetDevice;
using namespace telnet;

const QByteArray RunningConfig = "hostname EdgeRouter\r\n"
                                 "interface GigabitEthernet0/1\r\n"
                                 " description uplink-to-core-e2e\r\n"
                                 "end\r\n";

std::vector<Device::Step> RouterScript()
{
    const QByteArray willEcho = Bytes({Iac, Will, OptionEcho});
    return {Device::Send(willEcho + "\r\nUser Access Verification\r\n\r\nUsername: "),
            Device::Await("admin\r"),
            Device::Send("Password: "),
            Device::Await("secret\r"),
            Device::Send("\r\nEdgeRouter#"),
            Device::Await("show running-config\r"),
            Device::Send("show running-config\r\n" + RunningConfig + "EdgeRouter#"),
            Device::Await("exit\r"),
            Device::Close()};
}

// Keys into the recording field: each line is typed and ended with Enter.
void TypeLines(QWidget *field, const QStringList &lines)
{
    for (const QString &line : lines) {
        QTest::keyClicks(field, line);
        QTest::keyClick(field, Qt::Key_Return);
    }
}

// Walks the five pages as a user does and confirms a one-shot Telnet backup
// into `database` that starts at `start`.
void DefineBackupTask(TAutoBkForm &wizard, const QString &database, const QDateTime &start)
{
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    wizard.TaskSelect->Item(1)->click();
    QTest::keyClicks(wizard.DbName, database);
    wizard.NextBtn->click();

    wizard.TimeSelect->Item(0)->click();
    wizard.DatePicker->setDate(start.date());
    wizard.TimePicker->setTime(start.time());
    wizard.NextBtn->click();

    wizard.MethodSelect->Item(0)->click();
    QTest::keyClicks(wizard.Target, QStringLiteral("127.0.0.1"));
    wizard.NextBtn->click();

    wizard.Interaction->IBtn->click();
    TypeLines(wizard.Interaction->IntCtl, {"Username:", "admin", "no", "Password:", "secret", "no", "EdgeRouter#",
                                           "show running-config", "no", "EdgeRouter#", "exit", "yes"});
    wizard.NextBtn->click();

    wizard.AlarmSelect->Item(0)->click();
    wizard.ConfirmBtn->click();
}

QString StatusShownByMonitor(TAutoTaskControlForm &monitor)
{
    monitor.show();
    const QTableWidgetItem *status = monitor.TaskGrid->item(0, monitor.TaskGrid->columnCount() - 2);
    for (int column = 0; column < monitor.TaskGrid->columnCount(); ++column) {
        if (monitor.TaskGrid->horizontalHeaderItem(column)->text() == QStringLiteral("Status"))
            status = monitor.TaskGrid->item(0, column);
    }
    return status ? status->text() : QString();
}

TEST(TaskWizardEndToEnd, ATaskDefinedInTheWizardStoresItsBackupWhichTheCommandLineFinds)
{
    TestFolder folder;
    Device device(RouterScript());
    MessageCapture captured;
    ModalAnswers answers;
    ProgramWindows windows(folder.path());
    windows.MainForm->show();

    // Far enough ahead that walking the pages cannot pass it, even on a busy machine.
    const QDateTime start = QDateTime::currentDateTime().addSecs(5);
    answers.answers.push_back([&](QDialog &dialog) {
        DefineBackupTask(dynamic_cast<TAutoBkForm &>(dialog), QStringLiteral("EdgeBackups"),
                         start.addMSecs(-start.time().msec()));
        return static_cast<int>(dialog.result());
    });
    windows.MainForm->AutoTask->trigger();
    ASSERT_EQ(captured.messages.size(), 1) << captured.messages.join(u'|').toStdString();
    EXPECT_TRUE(captured.messages[0].startsWith(QStringLiteral("The task will first run at ")))
        << captured.messages[0].toStdString();
    captured.messages.clear();
    ASSERT_TRUE(folder.exists(QStringLiteral("ConfDB/EdgeBackups.db")));

    // The scheduler connects once the start moment has come; the record is
    // stored when the device has closed after "exit".
    QTRY_COMPARE_WITH_TIMEOUT(device.connectionCount(), 1, 30'000);
    QStringList found;
    QProcess cli;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            cli.start(QStringLiteral(TESSALY_CLI),
                      {"search", "--folder", folder.path(), "uplink-to-core-e2e", "EdgeBackups"});
            cli.waitForFinished(10'000);
            found = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            return cli.exitCode() == 0 && !found.isEmpty();
        }(),
        30'000);
    EXPECT_EQ(device.received(0), Bytes({Iac, Do, OptionEcho}) + "admin\rsecret\rshow running-config\rexit\r");
    ASSERT_EQ(found.size(), 1) << found.join(u'|').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("EdgeBackups.db\tBackup_"))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("description uplink-to-core-e2e"))) << found[0].toStdString();

    // The record is stored before the run has written its log line and ended.
    QTRY_VERIFY_WITH_TIMEOUT(windows.Tasks.Model.State(0) != TaskState::Running, 30'000);
    QString status;
    answers.answers.push_back([&](QDialog &dialog) {
        status = StatusShownByMonitor(dynamic_cast<TAutoTaskControlForm &>(dialog));
        return static_cast<int>(QDialog::Accepted);
    });
    windows.MainForm->AutoTaskCtl->trigger();
    EXPECT_EQ(status, QStringLiteral("Finished"));
    EXPECT_TRUE(captured.messages.isEmpty()) << captured.messages.join(u'|').toStdString();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
