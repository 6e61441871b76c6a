// The change mail after Telnet backups, through RunTask as the scheduler and
// the command line run a task: scripted devices on 127.0.0.1:23 (and
// 127.0.0.2:23), aiosmtpd on 127.0.0.1:25 and real SQLite files, in a private
// network namespace per test.
#include "ChangeMailRuns.h"
#include "TelnetTaskRunFixture.h"

#include "ScriptedTelnetDevice.h"
#include "TelnetBytes.h"

#include "tasks/runs/TaskRun.h"

#include <optional>
#include <string>

namespace {

using namespace change_mail;
using Device = ScriptedTelnetDevice;

// Each test confirms one or two tasks, plays their runs against scripted devices and then compares
// four things: the report, the stored records, the mails received and the change events in the run
// log. A run's configuration is compared with the previous backup of the same device, so most
// tests need a first run to store a baseline and a second one to be judged. Tasks must be
// confirmed before they are run. The runs of a test share its folder, database and mail server, so
// the expected events add up over all of them.
const QByteArray WillEcho = Bytes({telnet::Iac, telnet::Will, telnet::OptionEcho});

// Holds what has to outlive a single run: the mail server, the clock helper and the index of the
// task confirmed last. The devices are not among them, as runOn() makes a new one for each run.
class TelnetChangeMail : public TelnetTaskRunFixture {
protected:
    // The ignore file has to be there before the first run. Its patterns are what lets a
    // configuration with only a later timestamp count as unchanged.
    TelnetChangeMail() { folder.write(QStringLiteral("DiffIgnore.txt"), DiffIgnore); }

    // One run of the task against a device that shows `configuration`.
    TaskRunReport runShowing(const QByteArray &configuration) { return runOn(index, configuration); }

    // One run of the task at `taskIndex` against a device at its target.
    TaskRunReport runOn(int taskIndex, const QByteArray &configuration)
    {
        const QByteArrayList target = model.Task(taskIndex).TargetIp.split(':');
        // Built before RunTask so that it is listening when the client connects. Closing after the
        // last prompt ends the talk without a wait for silence.
        const Device device({Device::Send(WillEcho + "Router#"), Device::Await("show running-config\r"),
                             Device::Send("show running-config\r\n" + configuration + "Router#"), Device::Close()},
                            target.size() == 2 ? static_cast<uint16_t>(target[1].toUInt()) : 23,
                            target[0].constData());
        // Record names tell the time only to the second. Two runs within one second could bear the
        // same name, and the tests could no longer tell the older record from the newer.
        seconds.awaitLaterSecond();
        // Slots are numbered one above the task's index, so task 0 claims slot 1.
        TaskRunReport report = RunTask(model.Spec(taskIndex), runSlots.Claim(taskIndex + 1), env,
                                       TaskRunLimits{TestLimits(), {}});
        seconds.ended();
        EXPECT_TRUE(report.succeeded) << report.failure.toStdString();
        return report;
    }

    // Also makes the new task the one that runShowing() uses. A test with two tasks therefore
    // keeps both returned indexes and calls runOn() with them.
    int confirm(const ATTask &task = MailingChanges(BackupTask()))
    {
        index = Confirm({{"Router#", "show running-config"}}, task);
        return index;
    }

    // Stays -1 until confirm() is called, so runShowing() must not come before it.
    int index = -1;
    RunSeconds seconds;
    SmtpTestServer mail;
};

// The report does hold a comparison result, but no mail: without an earlier backup there is
// nothing that could have changed.
TEST_F(TelnetChangeMail, FirstBackupMailsNothing)
{
    confirm();

    const TaskRunReport report = runShowing(Configuration);

    ASSERT_TRUE(report.changes.has_value());
    EXPECT_FALSE(report.changes->mail.has_value());
    EXPECT_TRUE(mail.received().isEmpty());
    EXPECT_EQ(ChangeEvents(folder.path()), QList<QByteArray>{FirstBackup});
}

// The second of two runs, after the first stored Configuration.
struct SecondRun {
    std::string name;
    QByteArray configuration;
    std::optional<QList<QByteArray>> mailedLines;  // none: no mail
    QByteArray changes;                            // the log's details, after "since RECORD"
};

void PrintTo(const SecondRun &c, std::ostream *out)
{
    *out << c.name;
}

class TelnetSecondRun : public TelnetChangeMail, public ::testing::WithParamInterface<SecondRun> {};

TEST_P(TelnetSecondRun, MailsExactlyTheChangedLinesOrNothing)
{
    const SecondRun &c = GetParam();
    confirm();
    const TaskRunReport first = runShowing(Configuration);
    // Makes sure that any mail found later was caused by the second run.
    ASSERT_TRUE(mail.received().isEmpty());

    const TaskRunReport second = runShowing(c.configuration);

    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 2u) << "both backups are kept, changed or not";
    EXPECT_EQ(records[0].name, first.recordName);
    EXPECT_EQ(records[1].name, second.recordName);
    const QList<ReceivedMail> mails = mail.received();
    // No expected lines means no mail. The log must then say "unchanged", which tells a comparison
    // without differences from one that never took place.
    if (!c.mailedLines) {
        EXPECT_TRUE(mails.isEmpty());
        EXPECT_EQ(ChangeEvents(folder.path()),
                  (QList<QByteArray>{FirstBackup, "changes\tunchanged since " + first.recordName}));
        return;
    }
    // An ASSERT, because the checks below read mails[0].
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QList<QByteArray>{"noc@example.com"});
    EXPECT_TRUE(HeaderLines(mails[0]).contains("Subject: Configuration of 127.0.0.1 changed\r"));
    const QByteArray body = Body(mails[0]);
    EXPECT_TRUE(NamesRecordsInOrder(mails[0], Database, first.recordName, second.recordName)) << body.constData();
    EXPECT_EQ(ChangedLines(mails[0]), *c.mailedLines) << body.constData();
    EXPECT_EQ(ChangeEvents(folder.path()),
              (QList<QByteArray>{FirstBackup, ChangedSince(first.recordName, c.changes), ChangeMailSent}));
    // The run log records that the mail was sent, but must not give away the password used for it.
    EXPECT_FALSE(LogText(folder.path()).contains(SmtpTestServer::Password));
}

// "LineRemovedAtTheEnd" drops the one line "end", hence "+0" and a "1" behind the minus sign,
// which is U+2212 in UTF-8 and not a hyphen. The literal is split before the "1" because a hex
// escape takes in every hex digit that follows, so "\x921" would be read as a single, too large
// character.
INSTANTIATE_TEST_SUITE_P(
    Configurations, TelnetSecondRun,
    ::testing::Values(SecondRun{"Changed", Renamed, RenamedLines, RenamedCounts},
                      SecondRun{"OnlyTheTimestampChanged", LaterTimestamp, std::nullopt, {}},
                      SecondRun{"LineRemovedAtTheEnd", Replaced(Configuration, "!\r\nend\r\n", "!\r\n"),
                                QList<QByteArray>{"-end"}, "+0 \xE2\x88\x92" "1"}),
    [](const auto &info) { return info.param.name; });

// Two tasks may store into one database: each backup is compared with the
// previous one of its own device, never with the other device's.
TEST_F(TelnetChangeMail, TwoDevicesInOneDatabaseEachCompareWithTheirOwnPreviousBackup)
{
    const int core = confirm();
    ATTask edgeTask = MailingChanges(BackupTask());
    edgeTask.TargetIp = "127.0.0.2";
    const int edge = confirm(edgeTask);
    const QByteArray edgeConfiguration = Replaced(Configuration, "hostname core-1", "hostname edge-1");

    // The runs alternate on purpose. When the core device runs again, the newest record in the
    // database is the edge device's, so a comparison with simply the latest record would find a
    // changed hostname and send a second mail.
    const TaskRunReport core1 = runOn(core, Configuration);
    const TaskRunReport edge1 = runOn(edge, edgeConfiguration);
    const TaskRunReport core2 = runOn(core, LaterTimestamp);
    const TaskRunReport edge2 = runOn(edge, Replaced(edgeConfiguration, " description uplink", " description core-1"));

    EXPECT_EQ(StoredRecords().size(), 4u);
    const QList<ReceivedMail> mails = mail.received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(HeaderLines(mails[0]).contains("Subject: Configuration of 127.0.0.2 changed\r"));
    EXPECT_TRUE(NamesRecordsInOrder(mails[0], Database, edge1.recordName, edge2.recordName))
        << Body(mails[0]).constData();
    EXPECT_EQ(ChangedLines(mails[0]), (QList<QByteArray>{"- description uplink", "+ description core-1"}));
    // Four runs leave four comparison events, and the fifth event belongs to the only mail. One
    // description line was replaced, which counts as one line added and one removed.
    EXPECT_EQ(ChangeEvents(folder.path()),
              (QList<QByteArray>{FirstBackup, FirstBackup, "changes\tunchanged since " + core1.recordName,
                                 ChangedSince(edge1.recordName, "+1 \xE2\x88\x92" "1"), ChangeMailSent}));
}

// Two lines of one console server: one address, two devices, told apart by
// their ports in the store, the mail and the run log.
TEST_F(TelnetChangeMail, TwoPortsOfOneAddressAreTwoDevices)
{
    ATTask lineTask = MailingChanges(BackupTask());
    lineTask.TargetIp = "127.0.0.1:2001";
    const int line1 = confirm(lineTask);
    lineTask.TargetIp = "127.0.0.1:2002";
    const int line2 = confirm(lineTask);
    const QByteArray secondConfiguration = Replaced(Configuration, "hostname core-1", "hostname edge-1");

    // Alternating again, so that the latest record under the shared address belongs to the other
    // port whenever a line runs for the second time.
    runOn(line1, Configuration);
    const TaskRunReport edge1 = runOn(line2, secondConfiguration);
    runOn(line1, LaterTimestamp);
    const TaskRunReport edge2 = runOn(line2, Replaced(secondConfiguration, " description uplink", " description core-1"));

    EXPECT_EQ(edge2.target, "127.0.0.1:2002");
    const QList<ReceivedMail> mails = mail.received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(HeaderLines(mails[0]).contains("Subject: Configuration of 127.0.0.1:2002 changed\r"));
    EXPECT_TRUE(Body(mails[0]).contains("The configuration of 127.0.0.1:2002 differs")) << Body(mails[0]).constData();
    EXPECT_TRUE(NamesRecordsInOrder(mails[0], Database, edge1.recordName, edge2.recordName))
        << Body(mails[0]).constData();
    const QByteArray log = LogText(folder.path());
    // The tabs on both sides make the whole target field match, port included; each line ran twice
    // and so has two entries.
    EXPECT_EQ(log.count("\tTelnet\t127.0.0.1:2001\tstored\t"), 2) << log.constData();
    EXPECT_EQ(log.count("\tTelnet\t127.0.0.1:2002\tstored\t"), 2) << log.constData();
}

TEST_F(TelnetChangeMail, IgnoreFileOfTheFallbackFolderServesAProgramFolderWithoutOne)
{
    // Takes away the file that the constructor wrote. If it stayed, the run would find its
    // patterns there and the fallback would not be put to use.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("DiffIgnore.txt"))));
    folder.write(QStringLiteral("beside the program/DiffIgnore.txt"), DiffIgnore);
    env.diffIgnoreFallbackFolder = folder.filePath(QStringLiteral("beside the program"));
    confirm();
    const TaskRunReport first = runShowing(Configuration);

    // Only the timestamp differs, so "unchanged" can be logged only if the patterns of the
    // fallback file were applied.
    runShowing(LaterTimestamp);

    EXPECT_EQ(ChangeEvents(folder.path()),
              (QList<QByteArray>{FirstBackup, "changes\tunchanged since " + first.recordName}));
    EXPECT_TRUE(mail.received().isEmpty());
}

TEST_F(TelnetChangeMail, BadIgnoreFileIsLoggedAndMailsNothing)
{
    // The open parenthesis is never closed, which makes the added pattern an invalid regular
    // expression, while the patterns before it stay valid.
    folder.write(QStringLiteral("DiffIgnore.txt"), DiffIgnore + "^interface (Gi\n");
    confirm();
    runShowing(Configuration);

    const TaskRunReport second = runShowing(Renamed);

    EXPECT_EQ(StoredRecords().size(), 2u);
    ASSERT_TRUE(second.changes.has_value());
    EXPECT_EQ(second.changes->outcome, BackupChanges::Outcome::NotCompared);
    EXPECT_TRUE(second.changes->failure.contains(QStringLiteral("DiffIgnore.txt")))
        << second.changes->failure.toStdString();
    const QByteArray notCompared = "changes\tnot compared: " + second.changes->failure.toUtf8();
    // Even the first run logs this instead of a first backup: the bad file counts before it
    // matters whether there is an earlier record.
    EXPECT_EQ(ChangeEvents(folder.path()), (QList<QByteArray>{notCompared, notCompared}));
    EXPECT_TRUE(mail.received().isEmpty());
}

TEST_F(TelnetChangeMail, MailThatFailsLosesNoBackupAndIsLogged)
{
    ATTask task = MailingChanges(BackupTask());
    task.SmtpPassword = "wrong-mail-password";
    confirm(task);
    const TaskRunReport first = runShowing(Configuration);

    const TaskRunReport second = runShowing(Renamed);

    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].name, second.recordName);
    // Both optionals are checked before the next line reads through them.
    ASSERT_TRUE(second.changes && second.changes->mail);
    EXPECT_FALSE(second.changes->mail->outcome.sent);
    const QList<QByteArray> events = ChangeEvents(folder.path());
    // One event for the first backup, one for the change found and one for the failed mail. The
    // change stays in the log although nobody was told of it by mail.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[1], ChangedSince(first.recordName, RenamedCounts));
    EXPECT_TRUE(events[2].startsWith("change mail\tnot sent: ")) << events[2].constData();
    EXPECT_FALSE(LogText(folder.path()).contains("wrong-mail-password"));
    EXPECT_TRUE(mail.received().isEmpty());
}

TEST_F(TelnetChangeMail, TaskThatDoesNotMailChangesComparesNothing)
{
    confirm(BackupTask());
    runShowing(Configuration);

    // The configuration differs from the stored one, so the silence that follows comes from the
    // task's setting and not from equal backups.
    const TaskRunReport second = runShowing(Renamed);

    EXPECT_FALSE(second.changes.has_value());
    EXPECT_TRUE(ChangeEvents(folder.path()).isEmpty());
    EXPECT_TRUE(mail.received().isEmpty());
}

}  // namespace
