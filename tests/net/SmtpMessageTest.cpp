// The text of a mail, before anything travels.
#include "net/SmtpMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fixed time, so the tests do not depend on the clock.
const QDateTime Moment(QDate(2026, 12, 15), QTime(14, 3, 7));

// Keeps the CR LF that ends the last header line (+2) and leaves out the blank line's own.
QByteArray HeaderBlock(const QByteArray &text)
{
    return text.left(text.indexOf("\r\n\r\n") + 2);
}

// Skips both line ends, 4 bytes, to start at the first byte after the blank line.
QByteArray Body(const QByteArray &text)
{
    return text.mid(text.indexOf("\r\n\r\n") + 4);
}

TEST(MailTextTest, NoFieldCanAddAHeaderLine)
{
    // The fields try different breaks: CR LF, a lone LF, a doubled CR LF and a lone CR.
    const MailMessage message{{"Tessaly\r\nBcc: spy@example.com", "tessaly@example.com"},
                              {{{}, "admin@example.com\nX-Injected: 1"}},
                              "Alarm\r\n\r\n<html>",
                              "text/html; charset=UTF-8\rX-Injected: 2",
                              "body"};
    const QByteArray headers = HeaderBlock(MailText(message, Moment));

    // Every line break is CR LF: no lone CR or LF that a server might take for one.
    EXPECT_EQ(headers.count('\r'), headers.count("\r\n"));
    EXPECT_EQ(headers.count('\n'), headers.count("\r\n"));
    // The last line end is chopped off first, or split would add an empty line and so an empty
    // name.
    const QList<QByteArray> lines = QByteArray(headers).replace("\r\n", "\n").chopped(1).split('\n');
    QList<QByteArray> names;
    for (const QByteArray &line : lines)
        names.append(line.left(line.indexOf(':')));
    // The whole list is compared, so a smuggled Bcc or X-Injected line would show as an extra
    // name.
    EXPECT_EQ(names, (QList<QByteArray>{"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                                        "Content-Type", "Content-Transfer-Encoding"}));
    EXPECT_EQ(lines.value(0), "From: \"TessalyBcc: spy@example.com\" <tessaly@example.com>");
    EXPECT_EQ(lines.value(1), "To: admin@example.comX-Injected: 1");
    EXPECT_EQ(lines.value(2), "Subject: Alarm<html>");
}

TEST(MailTextTest, BodyTravelsUnchangedInShortLines)
{
    // Holds what transport could harm: a line with a single dot, a run of 200 characters, a NUL
    // and a byte that is not ASCII. The explicit length 2 keeps the NUL from ending the literal.
    QByteArray body = "Keyword line\r\n.\r\nbreak has been found ";
    body += QByteArray(200, 'x') + QByteArray("\0\xff", 2);
    const QByteArray sent =
        Body(MailText({{{}, "a@example.com"}, {{{}, "b@example.com"}}, "s", "text/html", body}, Moment));

    for (const QByteArray &line : sent.split('\n'))
        EXPECT_LE(line.size(), 77);  // 76 and the CR
    // Decoding skips the line breaks, which are not in the Base64 alphabet.
    EXPECT_EQ(QByteArray::fromBase64(sent), body);
}

}  // namespace
