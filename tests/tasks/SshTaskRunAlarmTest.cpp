// The SSH runner's alarm mails, to aiosmtpd on 127.0.0.1:25, from runs against
// sshd on 127.0.0.1:22; each test runs in private namespaces.
#include "SshTaskRunFixture.h"

#include "Eventually.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"

#include "tasks/mail/AlarmMail.h"

namespace {

const QByteArray Wildcard = ATCommand::WildcardExpect;
const QByteArray Keyword = "%LINK-3-UPDOWN";

ATTask AlarmTask()
{
    ATTask task = BackupTask();
    task.SendAlarm = true;
    task.AlarmKeyword = Keyword;
    return MailingThroughTestServer(task);
}

// The text of a mail as its sender wrote it.
QByteArray Body(const ReceivedMail &mail)
{
    return QByteArray::fromBase64(mail.data.mid(mail.data.indexOf("\r\n\r\n") + 4));
}

class SshTaskRunAlarm : public SshTaskRunTest {
protected:
    // Every mail the server took from the run, in order: a marker mailed after
    // the run arrives last, so once it is there nothing else is on its way.
    QList<ReceivedMail> mailsOfTheRun()
    {
        ATTask marker = AlarmTask();
        marker.AlarmKeyword = "end-of-run-marker";
        EXPECT_TRUE(SendAlarmMail(marker).sent);
        EXPECT_TRUE(Eventually([&] {
            const QList<ReceivedMail> received = mail.received();
            return !received.isEmpty() && Body(received.last()).contains("end-of-run-marker");
        }));
        QList<ReceivedMail> received = mail.received();
        received.removeLast();
        return received;
    }

    SmtpTestServer mail;
};

TEST_F(SshTaskRunAlarm, MailsOnceAfterTheRunWhoseCaptureHoldsTheKeyword)
{
    const OpensshServer server;
    const TaskRunReport report = run({{Wildcard, "echo Gi0/1 up"},
                                      {Wildcard, "echo " + Keyword + ": Gi0/1 changed state to down"},
                                      // Output in many reads after the keyword.
                                      {Wildcard, "seq 1 100000"},
                                      {Wildcard, "echo " + Keyword + ": Gi0/1 changed state to up"},
                                      {Wildcard, "echo done"}},
                                     AlarmTask());

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    ASSERT_TRUE(report.alarm.has_value());
    EXPECT_TRUE(report.alarm->outcome.sent) << report.alarm->outcome.failure.toStdString();

    const QList<ReceivedMail> mails = mailsOfTheRun();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipients, QList<QByteArray>{"noc@example.com"});
    EXPECT_TRUE(Body(mails[0]).startsWith("Keyword " + Keyword + " has been found in backup text at "))
        << Body(mails[0]).toStdString();
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(SshTaskRunAlarm, AKeywordInOtherLettersSendsNothing)
{
    const OpensshServer server;
    const TaskRunReport report = run({{Wildcard, "echo %link-3-updown"}}, AlarmTask());

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_FALSE(report.alarm.has_value());
    EXPECT_TRUE(mailsOfTheRun().isEmpty());
}

}  // namespace
