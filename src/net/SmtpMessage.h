#pragma once

#include "net/MailAddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// One mail as its sender means it; MailText makes the text that travels.
struct MailMessage {
    MailAddress sender;
    QList<MailAddress> recipients;
    QByteArray subject;
    QByteArray contentType;  // e.g. "text/html; charset=UTF-8"
    QByteArray body;         // any bytes: it travels in base64
};

// `text` without CR, LF and the other control characters, so that a value
// placed in a header or an SMTP command cannot begin a line of its own.
QByteArray WithoutControlCharacters(const QByteArray &text);

// The message as Internet mail text with CRLF line ends: From, To (the
// mailboxes with their names), Subject, Date (of `moment`), Message-ID,
// MIME-Version, Content-Type and Content-Transfer-Encoding, every value
// cleaned as above, then the body.
QByteArray MailText(const MailMessage &message, const QDateTime &moment);
