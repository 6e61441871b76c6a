// The alarm mail against a real SMTP server (aiosmtpd) on 127.0.0.1:25 or
// :465; each test runs in private network and mount namespaces of its own,
// whose certificate store trusts a test authority (in_private_mail_host.sh).
#include "tasks/mail/AlarmMail.h"
#include "tasks/model/DateTimeText.h"
#include "Eventually.h"
#include "SilentListener.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// Tests compare this list as a whole with headerNames(), so a header that is added, missing,
// repeated or out of order fails them. The keyword cases rely on that to show that line breaks in
// a keyword open no header of their own.
const QList<QByteArray> HeaderNames{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                    "Content-Type", "Content-Transfer-Encoding"};
// A body is this text, the keyword as HTML, BodyMiddle, the date, a blank, the time and an
// exclamation mark. The tests match the fixed pieces by prefix, since the moment differs on each
// run.
const QByteArray BodyStart = "Keyword ";
const QByteArray BodyMiddle = " has been found in backup text at ";

// The baseline the server accepts as it stands. Tests start from it and change just the fields
// their case is about, so a refusal can be put down to that change. The keyword holds no character
// that HTML escapes, so it reads the same in the body.
ATTask AlarmTask()
{
    ATTask task;
    task.SendAlarm = true;
    task.AlarmKeyword = "%LINK-3-UPDOWN";
    return MailingThroughTestServer(task, "admin@example.com");
}

// A message's header lines (name, value) in order, and its body decoded.
struct ArrivedMail {
    // A list of pairs instead of a map, so that the order of arrival and repeated names survive
    // for headerNames().
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Keeps repeated names: a second "To" would stand here twice and break the comparison with
    // HeaderNames.
    QList<QByteArray> headerNames() const
    {
        QList<QByteArray> names;
        for (const auto &header : headers)
            names.append(header.first);
        return names;
    }
    // Gives the first header of that name, compared with case. A missing header reads as an empty
    // value, so comparing with a non-empty text also proves that the header is there.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first == name)
                return header.second;
        }
        return {};
    }
};

// Cuts the raw message at its first blank line: headers before it, body after it. A blank line
// that slipped in among the headers would therefore push the rest of them into the body, and
// headerNames() would come up short. Each line is taken as a header of its own; folded lines are
// not joined.
ArrivedMail Parse(const QByteArray &data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    ArrivedMail mail;
    for (const QByteArray &line : data.left(end).split('\n')) {
        // The first colon parts name from value, so later ones stay in the value: "Date: Tue, 15
        // Dec 2026 14:03:07 +0000" gives "Date" and the whole moment. Splitting at '\n' leaves a
        // '\r' at the end of a line, which trimmed() drops along with the blank after the colon.
        const qsizetype colon = line.indexOf(':');
        mail.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // Skips the four bytes of the "\r\n\r\n" found above.
    mail.body = data.mid(end + 4);
    // With any other encoding named, the body stays as it arrived. fromBase64() skips characters
    // outside its alphabet, so line breaks within the encoded text do no harm.
    if (mail.header("Content-Transfer-Encoding") == "base64")
        mail.body = QByteArray::fromBase64(mail.body);
    return mail;
}

// The mail states its moment in whole seconds, so the bounds around it must be cut the same way. A
// mail composed at 14:03:07.400 reads 14:03:07; an uncut bound taken at 14:03:07.350 would lie
// after it, and the check that it came first would fail.
QDateTime NowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

// GoogleTest builds a new fixture for each test, so the server's list holds just the mail of the
// running test and counts can be exact.
class AlarmMailTest : public ::testing::Test {
protected:
    // Waits until `count` messages have arrived and returns them all.
    QList<ReceivedMail> Arrived(qsizetype count)
    {
        // EXPECT, since ASSERT cannot be used in a function that returns a value. After a timeout
        // the list comes back too short, so callers assert its size before they index it. Waiting
        // for "at least" lets surplus mail through to that same check, which then fails on it.
        EXPECT_TRUE(Eventually([&] { return server.received().size() >= count; }))
            << "messages arrived: " << server.received().size();
        return server.received();
    }

    // After a mail that must not arrive: one that must, so that having seen it
    // arrive, the server has shown all it will ever take.
    void ExpectOnlyAMarkerArrives()
    {
        // Built afresh, not from the fixture's task, which the calling test has spoiled on
        // purpose.
        ATTask marker = AlarmTask();
        marker.AlarmKeyword = "marker";
        ASSERT_TRUE(SendAlarmMail(marker).sent);
        const QList<ReceivedMail> arrived = Arrived(1);
        // Had the earlier mail arrived after all, either two messages would be here or the first
        // would lack the marker keyword; the size and the body are checked for that reason.
        ASSERT_EQ(arrived.size(), 1);
        EXPECT_TRUE(Parse(arrived[0].data).body.startsWith(BodyStart + "marker" + BodyMiddle));
    }

    // Each test has its own copy and may change it freely before sending.
    ATTask task = AlarmTask();
    SmtpTestServer server;
};

// Two clock readings enclose the call, and the moment stated in the mail must lie between them.
// The other checks cover the envelope, the login, the headers and the body of the baseline task.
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
    // The baseline travels without TLS and still logs in; the encrypted ways are covered by
    // AlarmMailSecurityTest.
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
    // From "2026-12-15 14:03:07!" chopped(1) takes the exclamation mark, and the split leaves
    // "2026-12-15" and "14:03:07". The size is asserted next because both entries are indexed.
    const QList<QByteArray> dateAndTime = mail.body.mid(start.size()).chopped(1).split(' ');
    ASSERT_EQ(dateAndTime.size(), 2) << mail.body.toStdString();
    const std::optional<QDateTime> composed = ParseDateTimeText(dateAndTime[0], dateAndTime[1]);
    ASSERT_TRUE(composed.has_value()) << mail.body.toStdString();
    EXPECT_LE(before, *composed);
    EXPECT_LE(*composed, after);
    // The header and the body must state the same second, so two separate clock readings could
    // disagree here. QDateTime compares moments, so the UTC offset written in the header does not
    // matter.
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(mail.header("Date")), Qt::RFC2822Date), *composed)
        << mail.header("Date").toStdString();
}

// A step of the exchange the server refuses, and what the failure says of it.
struct RefusedStepCase {
    // Ends up in the GoogleTest name of the case, so it must be unique within the suite and
    // consist of letters, digits and underscores.
    std::string name;
    // Applied to the fixture's accepted task just before sending.
    std::function<void(ATTask &)> fault;
    // Each of these must occur in the failure text. Some stop before the closing bracket, which
    // leaves the rest of the server's reply open.
    QStringList failure;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the type. Without
// it, a failing case would be printed as raw bytes.
void PrintTo(const RefusedStepCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlarmMailRefusedStepTest : public AlarmMailTest, public ::testing::WithParamInterface<RefusedStepCase> {};

TEST_P(AlarmMailRefusedStepTest, SendsNothingAndSaysWhichStepFailedAndWhy)
{
    GetParam().fault(task);
    const SmtpOutcome outcome = SendAlarmMail(task);
    EXPECT_FALSE(outcome.sent);
    for (const QString &words : GetParam().failure)
        EXPECT_TRUE(outcome.failure.contains(words)) << outcome.failure.toStdString();
    // Shows that the refusal left no mail behind, and that the next mail still gets through.
    ExpectOnlyAMarkerArrives();
}

// OneRecipientOfTwo pairs an accepted address with a refused one: the mail must then reach
// neither. MailText keeps the accepted address and changes just the display name, which stands in
// the From header and not in the envelope, so the server can object only once it has the mail
// text.
INSTANTIATE_TEST_SUITE_P(
    Steps, AlarmMailRefusedStepTest,
    ::testing::Values(
        RefusedStepCase{"WrongPassword", [](ATTask &t) { t.SmtpPassword = "not-the-password"; },
                        {QStringLiteral("login failed"),
                         QStringLiteral("(server reply: 535 5.7.8 Authentication credentials invalid)")}},
        RefusedStepCase{"Sender", [](ATTask &t) { t.MailSender = "tessaly@refused.example"; },
                        {QStringLiteral("sender (MAIL FROM) failed"),
                         QStringLiteral("(server reply: 553 5.7.1 Sender address rejected")}},
        RefusedStepCase{"OneRecipientOfTwo",
                        [](ATTask &t) { t.AdminEmail = "admin@example.com, nobody@refused.example"; },
                        {QStringLiteral("recipient (RCPT TO) failed"),
                         QStringLiteral("(server reply: 550 5.1.1 Recipient address rejected")}},
        RefusedStepCase{"MailText", [](ATTask &t) { t.MailSender = "Refused Content <tessaly@example.org>"; },
                        {QStringLiteral("mail text (DATA) failed"),
                         QStringLiteral("(server reply: 554 5.6.0 Message content rejected)")}}),
    [](const ::testing::TestParamInfo<RefusedStepCase> &info) { return info.param.name; });

// Mailboxes as people write them: the envelope takes the addresses, the
// header the mailboxes with their names.
struct AddressCase {
    std::string name;
    QByteArray mailSender;
    QByteArray adminEmail;
    QByteArray envelopeSender;
    // Compared as a list, so the order of the addresses counts as well.
    QList<QByteArray> recipients;
    QByteArray from;
    QByteArray to;
};

void PrintTo(const AddressCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlarmMailAddressTest : public AlarmMailTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AlarmMailAddressTest, ReachEveryAddressOfTheList)
{
    const AddressCase &c = GetParam();
    task.MailSender = c.mailSender;
    task.AdminEmail = c.adminEmail;
    const SmtpOutcome outcome = SendAlarmMail(task);
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();

    const QList<ReceivedMail> arrived = Arrived(1);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].sender, c.envelopeSender);
    EXPECT_EQ(arrived[0].recipients, c.recipients);
    const ArrivedMail mail = Parse(arrived[0].data);
    EXPECT_EQ(mail.header("From"), c.from);
    EXPECT_EQ(mail.header("To"), c.to);
}

// Serves both as input and as expected result, since a bare address passes through unchanged.
const QByteArray Sender = "tessaly@example.org";

INSTANTIATE_TEST_SUITE_P(
    Lists, AlarmMailAddressTest,
    ::testing::Values(AddressCase{"Two", Sender, "admin@example.com,noc@example.net", Sender,
                                  {"admin@example.com", "noc@example.net"}, Sender,
                                  "admin@example.com, noc@example.net"},
                      AddressCase{"BlanksAndEmptyEntries", Sender, " admin@example.com , ,noc@example.net ,", Sender,
                                  {"admin@example.com", "noc@example.net"}, Sender,
                                  "admin@example.com, noc@example.net"},
                      AddressCase{"NamedAndBare", "Tessaly Alarms <tessaly@example.org>",
                                  "Admin <admin@example.com>, noc@example.net", Sender,
                                  {"admin@example.com", "noc@example.net"}, "Tessaly Alarms <tessaly@example.org>",
                                  "Admin <admin@example.com>, noc@example.net"},
                      AddressCase{"QuotedNameAndBracketsOnly", "<tessaly@example.org>",
                                  "\"Dr. Admin\" <admin@example.com>", Sender, {"admin@example.com"}, Sender,
                                  "\"Dr. Admin\" <admin@example.com>"}),
    [](const ::testing::TestParamInfo<AddressCase> &info) { return info.param.name; });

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

// Three places would give away a keyword that left the body: an extra recipient in the envelope,
// an extra header name, or a body that breaks off before BodyMiddle.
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

// The line break case holds a header-like line, a blank line and a lone dot, which ends the mail
// text in SMTP; BodyMiddle must still follow it in the body. In the Utf8 case the literal is split
// after "\xbc" because 'b' and 'e' are hex digits and would otherwise be read as part of the
// escape.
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

// The fields must be turned down before the exchange gets as far as a login, which the server's
// record of logins shows.
TEST_P(AlarmMailHostileFieldTest, SmugglesNoRecipientAndNoMail)
{
    task.MailSender = GetParam().mailSender;
    task.AdminEmail = GetParam().adminEmail;
    const SmtpOutcome outcome = SendAlarmMail(task);
    // No mailbox, so nothing is sent at all.
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("is no mail address"))) << outcome.failure.toStdString();
    // Must come before the marker is sent, since that mail logs in itself.
    EXPECT_TRUE(server.logins().isEmpty());
    ExpectOnlyAMarkerArrives();
}

// Put unchecked into "RCPT TO:<...>", SmuggledMail would close the bracket, run its own commands
// and leave the final '>' to NOOP. The parameter cases close the bracket too, but add an option to
// the same command. The last case opens a bracket without closing it, so no mailbox can be read
// from it.
INSTANTIATE_TEST_SUITE_P(
    Fields, AlarmMailHostileFieldTest,
    ::testing::Values(HostileFieldCase{"Recipient", "tessaly@example.org", "admin@example.com" + SmuggledMail},
                      HostileFieldCase{"Sender", "tessaly@example.org" + SmuggledMail, "admin@example.com"},
                      HostileFieldCase{"RecipientParameter", "tessaly@example.org", "b@example.com> NOTIFY=NEVER"},
                      HostileFieldCase{"SenderParameter", "tessaly@example.org> SMTPUTF8", "admin@example.com"},
                      HostileFieldCase{"RecipientNameNeverClosed", "tessaly@example.org",
                                       "Admin <admin@example.com"}),
    [](const ::testing::TestParamInfo<HostileFieldCase> &info) { return info.param.name; });

using ServerSecurity = SmtpTestServer::Security;
using Certificate = SmtpTestServer::Certificate;

// How a task protects its mail, against what a server offers.
struct SecurityCase {
    std::string name;
    ServerSecurity server;
    Certificate certificate;
    SmtpSecurity security;
    bool verifyCertificate;
    // The task's consent to log in without TLS; a login seen outside TLS fails the test unless
    // this is set.
    bool plainPassword;
    // Sent: how it travelled. Not sent: nothing, and what the failure says.
    std::optional<SmtpTransport> transport;
    // Pieces that must each occur in the failure text; left empty where the mail is expected to go
    // out.
    QStringList failure;
};

void PrintTo(const SecurityCase &c, std::ostream *out)
{
    *out << c.name;
}

// Does not build on AlarmMailTest, whose server is made without arguments; here each case needs a
// server of its own kind.
class AlarmMailSecurityTest : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(AlarmMailSecurityTest, ThePasswordTravelsOnlyAsTheTaskAllows)
{
    const SecurityCase &c = GetParam();
    SmtpTestServer server(c.server, c.certificate);
    ATTask task = AlarmTask();
    // Replaces the port of the baseline task, as the port depends on the kind of server just
    // started.
    task.SmtpPort = server.port();
    task.MailSecurity = c.security;
    task.VerifyCertificate = c.verifyCertificate;
    task.PlainPassword = c.plainPassword;

    const SmtpOutcome outcome = SendAlarmMail(task);

    // The server writes each login down before it answers it.
    for (const LoginAttempt &login : server.logins())
        EXPECT_TRUE(login.overTls || c.plainPassword) << "the password travelled readable";
    // An empty transport marks a case that must fail; the checks after this block apply to sent
    // mail alone.
    if (!c.transport) {
        EXPECT_FALSE(outcome.sent);
        for (const QString &words : c.failure)
            EXPECT_TRUE(outcome.failure.contains(words)) << outcome.failure.toStdString();
        // Stricter than the loop above: in a failed case the password must not have been offered
        // even over TLS, or with plain passwords allowed.
        EXPECT_TRUE(server.logins().isEmpty());
        EXPECT_TRUE(server.received().isEmpty());
        return;
    }
    ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();
    EXPECT_EQ(outcome.transport, *c.transport);
    ASSERT_TRUE(Eventually([&] { return !server.received().isEmpty(); }));
    // The server sees just whether TLS was in use, so verified and unverified TLS look alike to
    // it. Which of the two it was shows only in outcome.transport, checked above.
    EXPECT_EQ(server.received()[0].overTls, *c.transport != SmtpTransport::Plain);
    EXPECT_EQ(server.received()[0].login, QByteArray(SmtpTestServer::User));
}

// Names for the two neighbouring bools of SecurityCase, where a swapped pair of bare true and
// false would compile unnoticed.
constexpr bool Verify = true;
constexpr bool DoNotVerify = false;
constexpr bool PlainPasswordAllowed = true;
constexpr bool NoPlainPassword = false;
// Expected alike for a self-signed certificate and for one issued to another name.
const QStringList CertificateRefused{QStringLiteral("certificate check failed")};

// StartTls must fail, not fall back to a readable connection, when the server refuses or does not
// offer it; giving up certificate checks does not change that. The plain server is met by Tls with
// checks off, so the failure expected there is the handshake's and not the certificate's. The two
// NoTls cases differ in the plain password setting alone, so that decides between sending and
// refusing.
INSTANTIATE_TEST_SUITE_P(
    Servers, AlarmMailSecurityTest,
    ::testing::Values(
        SecurityCase{"StartTlsWithATrustedCertificate", ServerSecurity::OffersStartTls, Certificate::Trusted,
                     SmtpSecurity::StartTls, Verify, NoPlainPassword, SmtpTransport::VerifiedTls, {}},
        SecurityCase{"StartTlsRefusesASelfSignedCertificate", ServerSecurity::OffersStartTls, Certificate::SelfSigned,
                     SmtpSecurity::StartTls, Verify, NoPlainPassword, std::nullopt, CertificateRefused},
        SecurityCase{"StartTlsRefusesACertificateForAnotherName", ServerSecurity::OffersStartTls,
                     Certificate::TrustedForAnotherName, SmtpSecurity::StartTls, Verify, NoPlainPassword,
                     std::nullopt, CertificateRefused},
        SecurityCase{"StartTlsTakesASelfSignedCertificateUnverified", ServerSecurity::OffersStartTls,
                     Certificate::SelfSigned, SmtpSecurity::StartTls, DoNotVerify, NoPlainPassword,
                     SmtpTransport::UnverifiedTls, {}},
        SecurityCase{"StartTlsAnswered454", ServerSecurity::RefusesStartTls, Certificate::SelfSigned,
                     SmtpSecurity::StartTls, Verify, NoPlainPassword, std::nullopt,
                     {QStringLiteral("STARTTLS failed"), QStringLiteral("454")}},
        SecurityCase{"StartTlsAnswered454WithCertificatesUnverified", ServerSecurity::RefusesStartTls,
                     Certificate::SelfSigned, SmtpSecurity::StartTls, DoNotVerify, NoPlainPassword, std::nullopt,
                     {QStringLiteral("STARTTLS failed"), QStringLiteral("454")}},
        SecurityCase{"StartTlsNotOffered", ServerSecurity::Plain, Certificate::SelfSigned, SmtpSecurity::StartTls,
                     Verify, NoPlainPassword, std::nullopt, {QStringLiteral("STARTTLS failed")}},
        SecurityCase{"TlsFromTheStartWithATrustedCertificate", ServerSecurity::TlsFromStart, Certificate::Trusted,
                     SmtpSecurity::Tls, Verify, NoPlainPassword, SmtpTransport::VerifiedTls, {}},
        SecurityCase{"TlsFromTheStartRefusesASelfSignedCertificate", ServerSecurity::TlsFromStart,
                     Certificate::SelfSigned, SmtpSecurity::Tls, Verify, NoPlainPassword, std::nullopt,
                     CertificateRefused},
        SecurityCase{"TlsFromTheStartTakesASelfSignedCertificateUnverified", ServerSecurity::TlsFromStart,
                     Certificate::SelfSigned, SmtpSecurity::Tls, DoNotVerify, NoPlainPassword,
                     SmtpTransport::UnverifiedTls, {}},
        SecurityCase{"TlsFromTheStartAgainstAPlainServer", ServerSecurity::Plain, Certificate::SelfSigned,
                     SmtpSecurity::Tls, DoNotVerify, NoPlainPassword, std::nullopt,
                     {QStringLiteral("TLS handshake failed")}},
        SecurityCase{"NoTlsRefusesToSendThePassword", ServerSecurity::Plain, Certificate::SelfSigned,
                     SmtpSecurity::None, Verify, NoPlainPassword, std::nullopt,
                     {QStringLiteral("without TLS the password would travel readable")}},
        SecurityCase{"NoTlsSendsThePasswordWhenAllowed", ServerSecurity::Plain, Certificate::SelfSigned,
                     SmtpSecurity::None, Verify, PlainPasswordAllowed, SmtpTransport::Plain, {}}),
    [](const ::testing::TestParamInfo<SecurityCase> &info) { return info.param.name; });

// Uses no fixture, because AlarmMailTest would start a server.
TEST(AlarmMailUnreachableTest, NothingListeningIsAFailure)
{
    const SmtpOutcome outcome = SendAlarmMail(AlarmTask(), {1s, 2s});
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.failure.startsWith(QStringLiteral("connect failed: "))) << outcome.failure.toStdString();
}

TEST(AlarmMailUnreachableTest, ASilentServerIsAFailureOnceTheLimitIsReached)
{
    // A named object, so it lives until the test ends; a temporary would be gone before the mail
    // is sent.
    const SilentListener listener;
    const SmtpOutcome outcome = SendAlarmMail(AlarmTask(), {10s, 1s});
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(outcome.failure.startsWith(QStringLiteral("connect failed: "))) << outcome.failure.toStdString();
    // Tells this failure from the one with nothing listening, which begins with the same words.
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("timed out"))) << outcome.failure.toStdString();
}

}  // namespace
