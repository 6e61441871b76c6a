// The change mail after SSH backups, through RunTask: sshd on 127.0.0.1:22
// whose account shows a configuration file the test rewrites between runs,
// aiosmtpd on :25 and real SQLite files, in private namespaces.
#include "ChangeMailRuns.h"
#include "SshTaskRunFixture.h"

#include "tasks/runs/TaskRun.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace change_mail;

// One task is confirmed once and run several times against a file that changes in between, so each
// run is compared with the records the earlier ones left in "Backups".
class SshChangeMail : public SshTaskRunTest {
protected:
    SshChangeMail()
    {
        // Must be in the program folder before the second run, which expects a configuration
        // differing only in its timestamp to count as unchanged.
        folder.write(QStringLiteral("DiffIgnore.txt"), DiffIgnore);
        // The account that runs the command reads the file.
        QFile::setPermissions(deviceFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ExeOther);
    }

    TaskRunReport runShowing(const QByteArray &configuration)
    {
        // The same path is truncated and rewritten before each run, so the cat command confirmed
        // once shows new text every time.
        const QString path = deviceFolder.filePath(QStringLiteral("running-config"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(configuration);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        TaskRunLimits runLimits;
        runLimits.ssh = limits;
        // Record names show the start to the second; without a later second two runs could get the
        // same name and the mail's record order would prove nothing.
        seconds.awaitLaterSecond();
        TaskRunReport report = RunTask(model.Spec(index), runSlots.Claim(index + 1), env, runLimits);
        seconds.ended();
        EXPECT_TRUE(report.succeeded) << report.failure.toStdString();
        return report;
    }

    QTemporaryDir deviceFolder;
    // Stays -1 until the test stores what confirm() returns; runShowing() needs a valid index.
    int index = -1;
    RunSeconds seconds;
    SmtpTestServer mail;
};

TEST_F(SshChangeMail, TwoRunsWithTheConfigurationChangedInBetweenMailTheChangedLinesOnce)
{
    const OpensshServer server;
    index = confirm({{ATCommand::WildcardExpect, "cat " + deviceFolder.filePath("running-config").toUtf8()}},
                    MailingChanges(BackupTask()));

    const TaskRunReport first = runShowing(Configuration);
    EXPECT_TRUE(mail.received().isEmpty()) << "the first backup has nothing to compare with";
    const TaskRunReport unchanged = runShowing(LaterTimestamp);
    EXPECT_TRUE(mail.received().isEmpty()) << "only the timestamp changed";
    const TaskRunReport changed = runShowing(Renamed);

    // The unchanged backup is stored like the others; only its mail is left out.
    EXPECT_EQ(storedCount(), 3);
    const QList<ReceivedMail> mails = mail.received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(HeaderLines(mails[0]).contains("Subject: Configuration of 127.0.0.1 changed\r"));
    // The mail compares with the backup just before it, so it names the second record, not the
    // first.
    EXPECT_TRUE(NamesRecordsInOrder(mails[0], "Backups", unchanged.recordName, changed.recordName))
        << Body(mails[0]).constData();
    EXPECT_EQ(ChangedLines(mails[0]), RenamedLines) << Body(mails[0]).constData();
    EXPECT_EQ(ChangeEvents(folder.path()),
              (QList<QByteArray>{FirstBackup, "changes\tunchanged since " + first.recordName,
                                 ChangedSince(unchanged.recordName, RenamedCounts), ChangeMailSent}));
    EXPECT_FALSE(LogText(folder.path()).contains(SmtpTestServer::Password));
    EXPECT_FALSE(LogText(folder.path()).contains(OpensshServer::password()));
}

}  // namespace
