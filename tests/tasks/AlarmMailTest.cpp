// The alarm mail against a real SMTP server (aiosmtpd) on 127.0.0.1:25; each
// test runs in a private network namespace of its own.
#include "tasks/AlarmMail.h"
#include "tasks/DateTimeText.h"
#include "Eventually.h"
#include "SilentListener.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

const QList<QByteArray> HeaderNames{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                    "Content-Type", "Content-Transfer-Encoding"};
const QByteArray BodyStart = "Keyword ";
const QByteArray BodyMiddle = " has been found in backup text at ";

ATTask AlarmTask()
{
    ATTask task;
    task.SendAlarm = true;
    task.AlarmKeyword = "%LINK-3-UPDOWN";
    return MailingThroughTestServer(task, "admin@example.com");
}

// A message's header lines (name, value) in order, and its body decoded.
struct ArrivedMail {
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QList<QByteArray> headerNames() const
    {
        QList<QByteArray> names;
        for (const auto &header : headers)
            names.append(header.first);
        return names;
    }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first == name)
                return header.second;
        }
        return {};
    }
};

ArrivedMail Parse(const QByteArray &data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    ArrivedMail mail;
    for (const QByteArray &line : data.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        mail.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    mail.body = data.mid(end + 4);
    if (mail.header("Content-Transfer-Encoding") == "base64")
        mail.body = QByteArray::fromBase64(mail.body);
    return mail;
}

QDateTime NowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

class AlarmMailTest : public ::testing::Test {
protected:
    // Waits until `count` messages have arrived and returns them all.
    QList<ReceivedMail> Arrived(qsizetype count)
    {
        EXPECT_TRUE(Eventually([&] { return server.received().size() >= count; }))
            << "messages arrived: " << server.received().size();
        return server.received();
    }

    // After a mail that must not arrive: one that must, so that having seen it
    // arrive, the server has shown all it will ever take.
    void ExpectOnlyAMarkerArrives()
    {
        ATTask marker = AlarmTask();
        marker.AlarmKeyword = "marker";
        ASSERT_TRUE(SendAlarmMail(marker).sent);
        const QList<ReceivedMail> arrived = Arrived(1);
        ASSERT_EQ(arrived.size(), 1);
        EXPECT_TRUE(Parse(arrived[0].data).body.startsWith(BodyStart + "marker" + BodyMiddle));
    }

    ATTask task = AlarmTask();
    SmtpTestServer server;
};

TEST_F(AlarmMailTest, ArrivesAsComposedWithTheMomentItWasComposed)
{
    const QDateTime before = NowToTheSecond();
    const SmtpOutcome outcome = SendAlarmMail(task);
    const QDateTime after = NowToTheSecond();
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();
    EXPECT_TRUE(outcome.failure.isEmpty());

    const QList<ReceivedMail> arrived = Arrived(1);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].sender, "tessaly@example.org");
    EXPECT_EQ(arrived[0].recipients, QList<QByteArray>{"admin@example.com"});
    EXPECT_EQ(arrived[0].login, QByteArray(SmtpTestServer::User));
    EXPECT_FALSE(arrived[0].overTls);

    const ArrivedMail mail = Parse(arrived[0].data);
    EXPECT_EQ(mail.headerNames(), HeaderNames);
    EXPECT_EQ(mail.header("From"), "tessaly@example.org");
    EXPECT_EQ(mail.header("To"), "admin@example.com");
    EXPECT_EQ(mail.header("Subject"), "Alarm message from tessaly");
    EXPECT_EQ(mail.header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(mail.header("MIME-Version"), "1.0");
    EXPECT_TRUE(mail.header("Message-ID").startsWith('<')) << mail.header("Message-ID").toStdString();
    EXPECT_TRUE(mail.header("Message-ID").endsWith("@example.org>")) << mail.header("Message-ID").toStdString();

    // "Keyword %LINK-3-UPDOWN has been found in backup text at 2026-12-15 14:03:07!"
    const QByteArray start = BodyStart + "%LINK-3-UPDOWN" + BodyMiddle;
    ASSERT_TRUE(mail.body.startsWith(start)) << mail.body.toStdString();
    ASSERT_TRUE(mail.body.endsWith('!')) << mail.body.toStdString();
    const QList<QByteArray> dateAndTime = mail.body.mid(start.size()).chopped(1).split(' ');
    ASSERT_EQ(dateAndTime.size(), 2) << mail.body.toStdString();
    const std::optional<QDateTime> composed = ParseDateTimeText(dateAndTime[0], dateAndTime[1]);
    ASSERT_TRUE(composed.has_value()) << mail.body.toStdString();
    EXPECT_LE(before, *composed);
    EXPECT_LE(*composed, after);
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(mail.header("Date")), Qt::RFC2822Date), *composed)
        << mail.header("Date").toStdString();
}

TEST_F(AlarmMailTest, WrongPasswordSendsNothingAndSaysWhy)
{
    task.SmtpPassword = "not-the-password";
    const SmtpOutcome outcome = SendAlarmMail(task);
    EXPECT_FALSE(outcome.sent);
    // The server's refusal of the login, not some other failure on the way.
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("535"))) << outcome.failure.toStdString();
    ExpectOnlyAMarkerArrives();
}

struct RecipientsCase {
    std::string name;
    QByteArray adminEmail;
    QList<QByteArray> recipients;
};

void PrintTo(const RecipientsCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlarmMailRecipientsTest : public AlarmMailTest, public ::testing::WithParamInterface<RecipientsCase> {};

TEST_P(AlarmMailRecipientsTest, ReachEveryAddressOfTheList)
{
    task.AdminEmail = GetParam().adminEmail;
    const SmtpOutcome outcome = SendAlarmMail(task);
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();

    const QList<ReceivedMail> arrived = Arrived(1);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].recipients, GetParam().recipients);
    EXPECT_EQ(Parse(arrived[0].data).header("To"), GetParam().recipients.join(", "));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AlarmMailRecipientsTest,
    ::testing::Values(RecipientsCase{"Two", "admin@example.com,noc@example.net",
                                     {"admin@example.com", "noc@example.net"}},
                      RecipientsCase{"BlanksAndEmptyEntries", " admin@example.com , ,noc@example.net ,",
                                     {"admin@example.com", "noc@example.net"}}),
    [](const ::testing::TestParamInfo<RecipientsCase> &info) { return info.param.name; });

struct KeywordCase {
    std::string name;
    QByteArray keyword;
    QByteArray shown;  // as it stands in the HTML body
};

void PrintTo(const KeywordCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlarmMailKeywordTest : public AlarmMailTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(AlarmMailKeywordTest, ShowsAsTypedAndStaysInTheBody)
{
    task.AlarmKeyword = GetParam().keyword;
    const SmtpOutcome outcome = SendAlarmMail(task);
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();

    const QList<ReceivedMail> arrived = Arrived(1);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].recipients, QList<QByteArray>{"admin@example.com"});
    const ArrivedMail mail = Parse(arrived[0].data);
    EXPECT_EQ(mail.headerNames(), HeaderNames);
    EXPECT_TRUE(mail.body.startsWith(BodyStart + GetParam().shown + BodyMiddle)) << mail.body.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, AlarmMailKeywordTest,
    ::testing::Values(KeywordCase{"MarkupCharacters", "<&", "&lt;&amp;"},
                      KeywordCase{"Tags", "<b>\"down\"</b>", "&lt;b&gt;&quot;down&quot;&lt;/b&gt;"},
                      KeywordCase{"LineBreaksThatLookLikeHeaders", "down\r\nBcc: spy@example.com\r\n\r\n.\r\n",
                                  "down\r\nBcc: spy@example.com\r\n\r\n.\r\n"},
                      KeywordCase{"Utf8", "Schnittstelle \xc3\xbc" "ber", "Schnittstelle \xc3\xbc" "ber"}),
    [](const ::testing::TestParamInfo<KeywordCase> &info) { return info.param.name; });

// A field that ends its SMTP command early and carries a whole mail of its own
// to another recipient after it.
const QByteArray SmuggledMail = ">\r\nRCPT TO:<spy@example.com>\r\nDATA\r\nSubject: smuggled\r\n\r\nspam\r\n.\r\nNOOP";

struct HostileFieldCase {
    std::string name;
    QByteArray mailSender;
    QByteArray adminEmail;
};

void PrintTo(const HostileFieldCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlarmMailHostileFieldTest : public AlarmMailTest, public ::testing::WithParamInterface<HostileFieldCase> {};

TEST_P(AlarmMailHostileFieldTest, SmugglesNoRecipientAndNoMail)
{
    task.MailSender = GetParam().mailSender;
    task.AdminEmail = GetParam().adminEmail;
    const SmtpOutcome outcome = SendAlarmMail(task);
    // The cleaned field is no address, so the server refuses the mail.
    EXPECT_FALSE(outcome.sent);
    EXPECT_FALSE(outcome.failure.isEmpty());
    ExpectOnlyAMarkerArrives();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AlarmMailHostileFieldTest,
    ::testing::Values(HostileFieldCase{"Recipient", "tessaly@example.org", "admin@example.com" + SmuggledMail},
                      HostileFieldCase{"Sender", "tessaly@example.org" + SmuggledMail, "admin@example.com"}),
    [](const ::testing::TestParamInfo<HostileFieldCase> &info) { return info.param.name; });

TEST(AlarmMailStartTlsTest, GoesOverTlsWhenTheServerOffersIt)
{
    SmtpTestServer server(SmtpTestServer::Security::OffersStartTls);
    const SmtpOutcome outcome = SendAlarmMail(AlarmTask());
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();

    ASSERT_TRUE(Eventually([&] { return !server.received().isEmpty(); }));
    EXPECT_TRUE(server.received()[0].overTls);
    EXPECT_EQ(server.received()[0].login, QByteArray(SmtpTestServer::User));
}

TEST(AlarmMailUnreachableTest, NothingListeningIsAFailure)
{
    const SmtpOutcome outcome = SendAlarmMail(AlarmTask(), 25, {1s, 2s});
    EXPECT_FALSE(outcome.sent);
    EXPECT_FALSE(outcome.failure.isEmpty());
}

TEST(AlarmMailUnreachableTest, ASilentServerIsAFailureOnceTheLimitIsReached)
{
    const SilentListener listener;
    const SmtpOutcome outcome = SendAlarmMail(AlarmTask(), 25, {10s, 1s});
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("timed out"))) << outcome.failure.toStdString();
}

}  // namespace
