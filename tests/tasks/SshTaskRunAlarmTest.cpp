// The SSH runner's alarm mails, to aiosmtpd on 127.0.0.1:25, from runs against
// sshd on 127.0.0.1:22; each test runs in private namespaces.
#include "SshTaskRunFixture.h"

#include "Eventually.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"

#include "tasks/AlarmMail.h"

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

TEST_F(SshTaskRunAlarm, MailsOncePerCommandAfterWhoseOutputTheCaptureHoldsTheKeyword)
{
    const OpensshServer server;
    const TaskRunReport report = run({{Wildcard, "echo Gi0/1 up"},
                                      // Before the keyword, nothing.
                                      {Wildcard, "echo " + Keyword + ": Gi0/1 changed state to down"},
                                      // Output in many reads is still one command.
                                      {Wildcard, "seq 1 100000"},
                                      // No output, no mail.
                                      {Wildcard, "true"},
                                      {Wildcard, "echo done"}},
                                     AlarmTask());

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_EQ(report.alarms.size(), 3u);
    for (const MailAttempt &alarm : report.alarms)
        EXPECT_TRUE(alarm.outcome.sent) << alarm.outcome.failure.toStdString();

    const QList<ReceivedMail> mails = mailsOfTheRun();
    ASSERT_EQ(mails.size(), 3);
    for (const ReceivedMail &mail : mails) {
        EXPECT_EQ(mail.recipients, QList<QByteArray>{"noc@example.com"});
        EXPECT_TRUE(Body(mail).startsWith("Keyword " + Keyword + " has been found in backup text at "))
            << Body(mail).toStdString();
    }
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(SshTaskRunAlarm, AKeywordInOtherLettersSendsNothing)
{
    const OpensshServer server;
    const TaskRunReport report = run({{Wildcard, "echo %link-3-updown"}}, AlarmTask());

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_TRUE(report.alarms.empty());
    EXPECT_TRUE(mailsOfTheRun().isEmpty());
}

}  // namespace
