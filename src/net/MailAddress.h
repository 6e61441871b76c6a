#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// One mailbox as a person writes it: "admin@example.com", or with a name,
// "Admin <admin@example.com>". The envelope takes the address only; the
// header may show the name with it.
struct MailAddress {
    QByteArray name;     // empty for a bare address
    QByteArray address;  // local@domain
};

// Whether `text` is a bare address the envelope can carry as it is: a local
// part and a domain of dot-separated atoms around one "@", with nothing that
// could end the angle brackets of MAIL FROM or RCPT TO, add a parameter or a
// line (no blank, "<", ">", quote, control character...). UTF-8 is allowed.
bool IsEnvelopeAddress(const QByteArray &text);

// The mailbox of "addr", "<addr>", "Name <addr>" or "\"Name\" <addr>", blanks
// around it ignored; nothing for anything else. A name holds no control
// character, angle bracket, comma, quote or backslash.
std::optional<MailAddress> ParseMailAddress(const QByteArray &text);

// The mailboxes of a comma-separated list, in order; empty entries are left
// out. Nothing when an entry is no mailbox or there is none at all.
std::optional<QList<MailAddress>> ParseMailAddressList(const QByteArray &list);

// The mailbox as a From or To header shows it: the bare address, or the name
// (quoted when it holds more than words, as encoded words when it holds more
// than ASCII) and the address in angle brackets.
QByteArray HeaderMailbox(const MailAddress &mailbox);
