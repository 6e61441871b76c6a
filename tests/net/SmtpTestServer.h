#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

// One message as the server accepted it.
struct ReceivedMail {
    QByteArray sender;             // MAIL FROM
    QList<QByteArray> recipients;  // RCPT TO, in order
    QByteArray login;              // the user that authenticated
    bool overTls = false;          // whether the session had switched to TLS first
    QByteArray data;               // the message text as it came after DATA
};

// aiosmtpd (SmtpTestServer.py) on 127.0.0.1:25 while alive: takes mail only
// after a login as User with Password, allowed without TLS. Run the test in a
// private network namespace (in_private_network.sh); aiosmtpd's log goes to
// stderr.
class SmtpTestServer {
public:
    enum class Security {
        Plain,           // offers no STARTTLS
        OffersStartTls,  // with a self-signed certificate made for this server
    };

    static constexpr const char *User = "alarm-user";
    static constexpr const char *Password = "alarm-secret";

    // Throws std::runtime_error when the server does not come up.
    explicit SmtpTestServer(Security security = Security::Plain);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // Every message accepted so far, in order.
    QList<ReceivedMail> received() const;

private:
    QTemporaryDir dir_;
    QProcess server_;
};
