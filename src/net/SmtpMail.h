#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>

// The server a mail is handed to, and as whom. An empty user means no login.
struct SmtpAccount {
    QByteArray host;
    uint16_t port = 25;
    QByteArray user;
    QByteArray password;
};

// Bounds on one mail, so a silent server cannot hold its caller for ever.
struct SmtpLimits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds overall{60'000};
};

// What became of one mail.
struct SmtpOutcome {
    bool sent = false;
    QString failure;  // why not, in words; empty when sent
};

// Hands `mailText` (CRLF line ends) to the account's server for `sender` and
// `recipients`, cleaned of control characters. Logs in with the account's user
// and password; uses STARTTLS whenever the server offers it, without verifying
// its certificate (opportunistic, as mail servers do), and plain text
// otherwise. Blocks the calling thread for at most limits.overall; never throws.
// Safe to call from several threads at once.
SmtpOutcome SendSmtpMail(const SmtpAccount &account, const QByteArray &sender, const QList<QByteArray> &recipients,
                         const QByteArray &mailText, const SmtpLimits &limits = {});
