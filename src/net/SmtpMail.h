#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>

// How a mail's connection is protected.
enum class SmtpSecurity {
    StartTls,  // plain at first, switched to TLS before anything else is said; a server that cannot is refused
    Tls,       // TLS from the first byte (smtps)
    None,      // plain SMTP throughout
};

// The port mail servers take mail on with that security: 465 for TLS from
// the start, 25 otherwise.
uint16_t DefaultSmtpPort(SmtpSecurity security);

// The server a mail is handed to, how, and as whom. An empty user means no
// login.
struct SmtpAccount {
    QByteArray host;
    uint16_t port = 25;
    QByteArray user;
    QByteArray password;
    SmtpSecurity security = SmtpSecurity::StartTls;
    // Against the system's store of authorities, with the server's name; off
    // only for a lab server with a certificate of its own making.
    bool verifyCertificate = true;
    // Without TLS a login is refused unless the user chose to let the
    // password travel readable.
    bool plainPassword = false;
};

// Bounds on one mail, so a silent server cannot hold its caller for ever.
struct SmtpLimits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds overall{60'000};
};

// How a sent mail travelled.
enum class SmtpTransport { VerifiedTls, UnverifiedTls, Plain };

// What became of one mail.
struct SmtpOutcome {
    bool sent = false;
    // Why not, in words: the step that failed (connect, STARTTLS, TLS
    // handshake, certificate check, login, sender, recipient, mail text),
    // curl's words and the server's reply. Empty when sent.
    QString failure;
    SmtpTransport transport = SmtpTransport::VerifiedTls;  // when sent
};

// Hands `mailText` (CRLF line ends) to the account's server for the envelope
// addresses `sender` and `recipients`, which must be bare addresses
// (IsEnvelopeAddress). Logs in with the account's user and password only
// once the connection is protected as the account says; a password never
// travels readable unless the account allows it. Blocks the calling thread
// for at most limits.overall; never throws. Safe to call from several threads
// at once.
SmtpOutcome SendSmtpMail(const SmtpAccount &account, const QByteArray &sender, const QList<QByteArray> &recipients,
                         const QByteArray &mailText, const SmtpLimits &limits = {});
