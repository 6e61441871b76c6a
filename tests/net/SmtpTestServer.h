#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>

// One message as the server accepted it.
struct ReceivedMail {
    QByteArray sender;             // MAIL FROM
    QList<QByteArray> recipients;  // RCPT TO, in order
    QByteArray login;              // the user that authenticated
    bool overTls = false;          // whether the session was over TLS by then
    QByteArray data;               // the message text as it came after DATA
};

// One AUTH the server was given, right or wrong.
struct LoginAttempt {
    QByteArray login;
    QByteArray password;
    bool overTls = false;
};

// aiosmtpd (SmtpTestServer.py) on 127.0.0.1 while alive: takes mail only
// after a login as User with Password, allowed without TLS, and refuses
// senders and recipients in the domain refused.example and messages that
// hold "Refused Content". Run the test in a
// private network namespace (in_private_network.sh; in_private_mail_host.sh
// for certificates of the trusted test authority); aiosmtpd's log goes to
// stderr.
class SmtpTestServer {
public:
    enum class Security {
        Plain,            // port 25, offers no STARTTLS
        OffersStartTls,   // port 25, STARTTLS with the certificate
        RefusesStartTls,  // port 25, advertises STARTTLS and answers 454 to it
        TlsFromStart,     // port 465, TLS with the certificate from the first byte
    };
    // The certificate of the two that use one, made for this server.
    enum class Certificate {
        SelfSigned,            // signed by nobody anyone trusts
        Trusted,               // by the test authority, for 127.0.0.1
        TrustedForAnotherName, // by the test authority, for mail.example.org only
    };

    static constexpr const char *User = "alarm-user";
    static constexpr const char *Password = "alarm-secret";

    // Throws std::runtime_error when the server does not come up.
    explicit SmtpTestServer(Security security = Security::Plain, Certificate certificate = Certificate::SelfSigned);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    uint16_t port() const { return port_; }
    // Every message accepted so far, in order.
    QList<ReceivedMail> received() const;
    // Every login given so far, in order.
    QList<LoginAttempt> logins() const;

private:
    QTemporaryDir dir_;
    QProcess server_;
    uint16_t port_;
};
