/*
 * Builds the text of one mail: header lines, an empty line, then the body in base64. MailText
 * assembles it from the helpers above it and sends each header value through HeaderLine, which
 * cleans it in one place. No state is kept between calls, but two calls for the same message
 * differ, as each makes a new random Message-ID.
 */
#include "net/SmtpMessage.h"

#include <QUuid>

#include <cctype>

namespace {

bool IsControlCharacter(char c)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it would count
    // as below 0x20 and be dropped.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// The right side of a Message-ID: the sender's domain when it has a usable one.
QByteArray MessageIdDomain(const QByteArray &sender)
{
    const qsizetype at = sender.lastIndexOf('@');
    QByteArray domain;
    if (at >= 0) {
        for (const char c : sender.mid(at + 1)) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')
                domain += c;
        }
    }
    return domain.isEmpty() ? QByteArrayLiteral("localhost") : domain;
}

QByteArray HeaderLine(const char *name, const QByteArray &value)
{
    return name + QByteArrayLiteral(": ") + WithoutControlCharacters(value) + "\r\n";
}

// Base64 in lines of 76 characters, the longest MIME allows.
QByteArray Base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    // A body of 58 bytes encodes to 80 characters, so it gives a line of 76 and one of 4; an empty
    // body gives no line.
    for (qsizetype start = 0; start < encoded.size(); start += 76)
        lines += encoded.mid(start, 76) + "\r\n";
    return lines;
}

}  // namespace

QByteArray WithoutControlCharacters(const QByteArray &text)
{
    QByteArray clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (!IsControlCharacter(c))
            clean += c;
    }
    return clean;
}

QByteArray MailText(const MailMessage &message, const QDateTime &moment)
{
    const QByteArray messageId = '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@'
                                 + MessageIdDomain(WithoutControlCharacters(message.sender.address)) + '>';
    QList<QByteArray> recipients;
    for (const MailAddress &recipient : message.recipients)
        recipients.append(HeaderMailbox(recipient));
    // The lone CRLF after the last header is the empty line that ends the headers.
    return HeaderLine("From", HeaderMailbox(message.sender)) + HeaderLine("To", recipients.join(", "))
           + HeaderLine("Subject", message.subject)
           + HeaderLine("Date", moment.toString(Qt::RFC2822Date).toLatin1())
           + HeaderLine("Message-ID", messageId) + HeaderLine("MIME-Version", "1.0")
           + HeaderLine("Content-Type", message.contentType)
           + HeaderLine("Content-Transfer-Encoding", "base64") + "\r\n" + Base64Lines(message.body);
}
