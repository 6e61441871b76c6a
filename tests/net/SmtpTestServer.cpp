/*
 * Runs a Python SMTP server as a child process and reads back what it wrote down. The constructor
 * checks that the port is free, makes a certificate where TLS needs one, starts the script and
 * returns only once it listens; otherwise it throws. The child and this class share two JSON-lines
 * files in a temporary directory, which received() and logins() read afresh on each call. The
 * directory is declared before the process, so it is removed after the process is gone.
 */
#include "SmtpTestServer.h"

#include "LoopbackListening.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace {

const char WrapperHint[] = "run the test under tests/net/in_private_network.sh";

// The test authority in_private_mail_host.sh made and the system's store trusts.
QStringList SignedByTestAuthority()
{
    // Both variables are needed: the certificate names the issuer and the key signs.
    const QString certificate = qEnvironmentVariable("TESSALY_TEST_CA_CERTIFICATE");
    const QString key = qEnvironmentVariable("TESSALY_TEST_CA_KEY");
    if (certificate.isEmpty() || key.isEmpty())
        throw std::runtime_error("no test authority: run the test under tests/net/in_private_mail_host.sh");
    return {"-CA", certificate, "-CAkey", key};
}

// A key and a certificate for the server's address or another name, signed
// by itself (as a lab server's, which no client can verify) or by the test
// authority.
void MakeCertificate(SmtpTestServer::Certificate kind, const QString &certificate, const QString &key)
{
    using Certificate = SmtpTestServer::Certificate;
    // Used as the common name and as the alternative name below, so the certificate either matches
    // the address clients connect to or plainly does not.
    const QString name = kind == Certificate::TrustedForAnotherName ? QStringLiteral("mail.example.org")
                                                                    : QStringLiteral("127.0.0.1");
    // The key is left unencrypted (-nodes) so that the server can load it without a passphrase. An
    // address must stand in an IP entry and a host name in a DNS entry, since clients compare each
    // with its own kind.
    QStringList arguments{"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-days", "1", "-subj", "/CN=" + name, "-keyout", key, "-out", certificate,
                          "-addext", "basicConstraints=critical,CA:FALSE",
                          "-addext", (kind == Certificate::TrustedForAnotherName ? "subjectAltName=DNS:"
                                                                                 : "subjectAltName=IP:") + name};
    // With -CA the request is signed by the authority's key; without it, -x509 signs with the new
    // key itself.
    if (kind != Certificate::SelfSigned)
        arguments += SignedByTestAuthority();
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished is also false when openssl could not be started, so a missing program ends
    // here too.
    if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl req could not make a test certificate (is openssl installed?)");
}

const char *SecurityArgument(SmtpTestServer::Security security)
{
    switch (security) {
    case SmtpTestServer::Security::Plain:
        return "plain";
    case SmtpTestServer::Security::OffersStartTls:
        return "starttls";
    case SmtpTestServer::Security::RefusesStartTls:
        return "refuse-starttls";
    // Leaves the switch without a default, so a compiler can warn about an enumerator not handled,
    // while the return below still covers every path.
    case SmtpTestServer::Security::TlsFromStart:
        break;
    }
    return "tls";
}

// The records of a JSON-lines file so far. A line still being written has no
// line end yet; it counts next time.
QList<QJsonObject> Records(const QString &path)
{
    QFile file(path);
    // Before the first record there may be no file, which counts as no records.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray lines = file.readAll();
    // Cuts after the last line end: of one full line and half of a second, only the first stays.
    // With no line end at all, lastIndexOf gives -1 and the length becomes 0.
    lines.truncate(lines.lastIndexOf('\n') + 1);
    QList<QJsonObject> records;
    for (const QByteArray &line : lines.split('\n')) {
        // The line end that closes the last record leaves an empty piece after it.
        if (!line.isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

// A field absent from the record becomes an empty value or false, not an error.
ReceivedMail MailFromRecord(const QJsonObject &record)
{
    ReceivedMail mail;
    mail.sender = record.value("sender").toString().toUtf8();
    for (const QJsonValue &recipient : record.value("recipients").toArray())
        mail.recipients.append(recipient.toString().toUtf8());
    mail.login = record.value("login").toString().toUtf8();
    mail.overTls = record.value("tls").toBool();
    // The message is kept as Base64 in the record, because a JSON string cannot carry arbitrary
    // bytes.
    mail.data = QByteArray::fromBase64(record.value("data").toString().toLatin1());
    return mail;
}

}  // namespace

SmtpTestServer::SmtpTestServer(Security security, Certificate certificate)
    : port_(security == Security::TlsFromStart ? 465 : 25)
{
    const std::string address = "127.0.0.1:" + std::to_string(port_);
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary directory for the SMTP server");
    // Must come before the start: another listener on this port could be mistaken for the new
    // server by the wait below.
    if (LoopbackListening(port_))
        throw std::runtime_error(address + " is taken already: " + WrapperHint);

    QStringList arguments{QStringLiteral(TESSALY_SMTP_TEST_SERVER_SCRIPT),
                          "--record", dir_.filePath("received.jsonl"),
                          "--logins", dir_.filePath("logins.jsonl"),
                          "--user", User, "--password", Password,
                          "--security", SecurityArgument(security)};
    // The other two modes never present a certificate, so none is made and the certificate
    // argument has no effect.
    if (security == Security::OffersStartTls || security == Security::TlsFromStart) {
        const QString certificateFile = dir_.filePath("certificate.pem");
        const QString key = dir_.filePath("key.pem");
        MakeCertificate(certificate, certificateFile, key);
        arguments << "--certificate" << certificateFile << "--key" << key;
    }
    // Debian's python3-aiosmtpd lives with Debian's interpreter, whatever
    // python3 comes first on PATH.
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    server_.setArguments(arguments);
    // The script's output goes straight to the test's own, which is where the messages below send
    // the reader.
    server_.setProcessChannelMode(QProcess::ForwardedChannels);
    server_.start();
    if (!server_.waitForStarted(10'000))
        throw std::runtime_error("/usr/bin/python3 could not be started");
    switch (AwaitListening(server_, port_)) {
    case ServerStart::Listening:
        return;
    case ServerStart::Ended:
        throw std::runtime_error("the SMTP server ended with code " + std::to_string(server_.exitCode())
                                 + " before listening on " + address
                                 + " (its complaint is above; is python3-aiosmtpd installed? " + WrapperHint + ")");
    case ServerStart::Silent:
        break;
    }
    // The destructor does not run when a constructor throws, so the process still running is ended
    // and waited for here.
    server_.kill();
    server_.waitForFinished(10'000);
    throw std::runtime_error("the SMTP server is not listening on " + address + " (its log is above)");
}

SmtpTestServer::~SmtpTestServer()
{
    // Asks first, so the script can end in its own way, and kills it only after ten seconds
    // without an end.
    server_.terminate();
    if (!server_.waitForFinished(10'000)) {
        server_.kill();
        server_.waitForFinished(10'000);
    }
}

QList<ReceivedMail> SmtpTestServer::received() const
{
    QList<ReceivedMail> mails;
    for (const QJsonObject &record : Records(dir_.filePath("received.jsonl")))
        mails.append(MailFromRecord(record));
    return mails;
}

QList<LoginAttempt> SmtpTestServer::logins() const
{
    QList<LoginAttempt> attempts;
    for (const QJsonObject &record : Records(dir_.filePath("logins.jsonl")))
        attempts.append({record.value("login").toString().toUtf8(), record.value("password").toString().toUtf8(),
                         record.value("tls").toBool()});
    return attempts;
}
