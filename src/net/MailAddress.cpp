/*
 * Splits mail address text into name and address, checks it, and writes it back in header form.
 * List parsing hands each non-blank entry to the mailbox parser, which hands the address part to
 * the envelope check, so one set of rules covers every way in. Header writing goes the other way
 * and picks the plain, quoted or encoded form from the bytes of the name. No state is kept between
 * calls.
 */
#include "net/MailAddress.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

// RFC 5322 allows no longer address in a path, and no longer local part.
constexpr qsizetype LongestAddress = 254;
constexpr qsizetype LongestLocalPart = 64;
// 45 bytes are 60 in base64: with "=?UTF-8?B?" and "?=" within the 75 an
// encoded word may take.
constexpr qsizetype EncodedWordBytes = 45;

bool IsNonAscii(char c)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would never reach 0x80
    // without the cast.
    return static_cast<unsigned char>(c) >= 0x80;
}

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters of a word in an address or a name without quotes.
bool IsAtomCharacter(char c)
{
    return IsAsciiLetterOrDigit(c) || IsNonAscii(c) || QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool IsLabelCharacter(char c)
{
    return IsAsciiLetterOrDigit(c) || IsNonAscii(c) || c == '-';
}

// Dot-separated parts, none empty, each of characters `allowed` takes.
template <typename Allowed>
bool IsDotted(const QByteArray &text, Allowed allowed)
{
    // Splitting empty text gives one empty part, so an empty local part or domain fails here, as
    // "a..b" does.
    const QList<QByteArray> parts = text.split('.');
    return std::all_of(parts.begin(), parts.end(), [&](const QByteArray &part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), allowed);
    });
}

bool IsDomain(const QByteArray &domain)
{
    // No label may begin or end with a hyphen: the ends of the text are checked first, then the
    // hyphens beside a dot, as in "a-.b".
    return IsDotted(domain, IsLabelCharacter) && !domain.startsWith('-') && !domain.endsWith('-')
           && !domain.contains("-.") && !domain.contains(".-");
}

bool IsNameCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7f && !QByteArrayView("<>,\"\\").contains(c);
}

bool IsAscii(const QByteArray &text)
{
    return std::none_of(text.begin(), text.end(), IsNonAscii);
}

// The name as encoded words, each cut before a byte that continues a UTF-8
// character, so every word decodes on its own.
QByteArray EncodedWords(const QByteArray &name)
{
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < name.size()) {
        qsizetype end = std::min(start + EncodedWordBytes, name.size());
        // With 44 ASCII letters and a two-byte character, end starts at 45, on the second byte,
        // and steps back to 44, so the character moves whole into the next word. Stopping at start
        // + 1 keeps the outer loop advancing even on malformed bytes.
        while (end < name.size() && end > start + 1 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + name.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join(' ');
}

QByteArray HeaderName(const QByteArray &name)
{
    if (!IsAscii(name))
        return EncodedWords(name);
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || IsAtomCharacter(c); }))
        return name;
    QByteArray quoted = name;
    // Backslashes go first, or those put before the quotes would be doubled in turn.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

}  // namespace

bool IsEnvelopeAddress(const QByteArray &text)
{
    // Sizes count bytes, so a UTF-8 character uses up more than one. Exactly one "@" makes the
    // split below unambiguous.
    if (text.size() > LongestAddress || text.count('@') != 1)
        return false;
    const qsizetype at = text.indexOf('@');
    const QByteArray local = text.left(at);
    return local.size() <= LongestLocalPart && IsDotted(local, IsAtomCharacter) && IsDomain(text.mid(at + 1));
}

std::optional<MailAddress> ParseMailAddress(const QByteArray &text)
{
    const QByteArray mailbox = text.trimmed();
    if (!mailbox.endsWith('>')) {
        if (!IsEnvelopeAddress(mailbox))
            return std::nullopt;
        return MailAddress{{}, mailbox};
    }
    // The last "<" opens the address; an earlier one lands in the name and is refused there.
    const qsizetype open = mailbox.lastIndexOf('<');
    if (open < 0)
        return std::nullopt;
    // For "Name <a@b>", size 10 and open 5 give mid(6, 3), which is "a@b".
    const QByteArray address = mailbox.mid(open + 1, mailbox.size() - open - 2);
    QByteArray name = mailbox.left(open).trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2).trimmed();
    if (!IsEnvelopeAddress(address) || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        return std::nullopt;
    return MailAddress{name, address};
}

std::optional<QList<MailAddress>> ParseMailAddressList(const QByteArray &list)
{
    QList<MailAddress> mailboxes;
    // Commas split even inside quotes, which fits the rule that a name holds none.
    for (const QByteArray &entry : list.split(',')) {
        if (entry.trimmed().isEmpty())
            continue;
        const std::optional<MailAddress> mailbox = ParseMailAddress(entry);
        if (!mailbox)
            return std::nullopt;
        mailboxes.append(*mailbox);
    }
    if (mailboxes.isEmpty())
        return std::nullopt;
    return mailboxes;
}

QByteArray HeaderMailbox(const MailAddress &mailbox)
{
    if (mailbox.name.isEmpty())
        return mailbox.address;
    return HeaderName(mailbox.name) + " <" + mailbox.address + '>';
}
