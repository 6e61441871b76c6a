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

// A key and a self-signed certificate, as a real server would present
// one that no client can verify.
void MakeCertificate(const QString &certificate, const QString &key)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-subj", "/CN=tessaly-test-smtp", "-days", "1", "-keyout", key, "-out", certificate});
    if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl req could not make a test certificate (is openssl installed?)");
}

ReceivedMail MailFromRecord(const QJsonObject &record)
{
    ReceivedMail mail;
    mail.sender = record.value("sender").toString().toUtf8();
    for (const QJsonValue &recipient : record.value("recipients").toArray())
        mail.recipients.append(recipient.toString().toUtf8());
    mail.login = record.value("login").toString().toUtf8();
    mail.overTls = record.value("tls").toBool();
    mail.data = QByteArray::fromBase64(record.value("data").toString().toLatin1());
    return mail;
}

}  // namespace

SmtpTestServer::SmtpTestServer(Security security)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary directory for the SMTP server");
    if (LoopbackListening(25))
        throw std::runtime_error(std::string("127.0.0.1:25 is taken already: ") + WrapperHint);

    QStringList arguments{QStringLiteral(TESSALY_SMTP_TEST_SERVER_SCRIPT),
                          "--record", dir_.filePath("received.jsonl"),
                          "--user", User, "--password", Password};
    if (security == Security::OffersStartTls) {
        const QString certificate = dir_.filePath("certificate.pem");
        const QString key = dir_.filePath("key.pem");
        MakeCertificate(certificate, key);
        arguments << "--certificate" << certificate << "--key" << key;
    }
    // Debian's python3-aiosmtpd lives with Debian's interpreter, whatever
    // python3 comes first on PATH.
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    server_.setArguments(arguments);
    server_.setProcessChannelMode(QProcess::ForwardedChannels);
    server_.start();
    if (!server_.waitForStarted(10'000))
        throw std::runtime_error("/usr/bin/python3 could not be started");
    switch (AwaitListening(server_, 25)) {
    case ServerStart::Listening:
        return;
    case ServerStart::Ended:
        throw std::runtime_error("the SMTP server ended with code " + std::to_string(server_.exitCode())
                                 + " before listening on 127.0.0.1:25 (its complaint is above; is "
                                   "python3-aiosmtpd installed? "
                                 + WrapperHint + ")");
    case ServerStart::Silent:
        break;
    }
    server_.kill();
    server_.waitForFinished(10'000);
    throw std::runtime_error("the SMTP server is not listening on 127.0.0.1:25 (its log is above)");
}

SmtpTestServer::~SmtpTestServer()
{
    server_.terminate();
    if (!server_.waitForFinished(10'000)) {
        server_.kill();
        server_.waitForFinished(10'000);
    }
}

QList<ReceivedMail> SmtpTestServer::received() const
{
    QFile record(dir_.filePath("received.jsonl"));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QList<ReceivedMail> mails;
    // A line still being written has no line end yet; it counts next time.
    QByteArray lines = record.readAll();
    lines.truncate(lines.lastIndexOf('\n') + 1);
    for (const QByteArray &line : lines.split('\n')) {
        if (!line.isEmpty())
            mails.append(MailFromRecord(QJsonDocument::fromJson(line).object()));
    }
    return mails;
}
