// Mailboxes as people write them, and what the envelope and the header make
// of them, before anything travels.
#include "net/MailAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

// The optionals and lists compared below reach this through argument-dependent lookup, which looks
// in the namespace of MailAddress and not in the unnamed one, so it has to stand out here. A name
// given as {} equals an empty one, because Qt compares null and empty strings as equal.
bool operator==(const MailAddress &a, const MailAddress &b)
{
    return a.name == b.name && a.address == b.address;
}

// Lets a failed comparison show the mailbox as text; without it googletest would dump the object's
// bytes. It is found the same way as the operator above.
void PrintTo(const MailAddress &mailbox, std::ostream *out)
{
    *out << '"' << mailbox.name.toStdString() << "\" <" << mailbox.address.toStdString() << '>';
}

namespace {

// One row of the table. `name` becomes part of the test's name, so it must be unique in its table
// and made of letters, digits or underscores.
struct MailboxCase {
    std::string name;
    QByteArray text;
    std::optional<MailAddress> mailbox;  // nothing: refused
};

void PrintTo(const MailboxCase &c, std::ostream *out)
{
    *out << c.name;
}

class ParseMailAddressTest : public ::testing::TestWithParam<MailboxCase> {};

// A refusal and a mailbox go through the same comparison: an empty optional equals only another
// empty one, and two filled ones are compared by name and address.
TEST_P(ParseMailAddressTest, TakesAddrOrNameAddrAndNothingElse)
{
    const MailboxCase &c = GetParam();
    EXPECT_EQ(ParseMailAddress(c.text), c.mailbox);
    // What is taken, the envelope can carry as it is.
    if (c.mailbox) {
        // Uses the expected address, so every accepted row of the table is held against the
        // envelope's rule even if the parse above went wrong.
        EXPECT_TRUE(IsEnvelopeAddress(c.mailbox->address));
    }
}

// Serves both as input text and as the expected bare address, in all three tables.
const QByteArray Admin = "admin@example.com";

// Inner blanks of a name are kept and outer ones dropped, as NamedWithBlanks shows. The Utf8
// literals are split before "cher" because \xbc would otherwise take the c as another hex digit.
// Nul passes its length, 9 + 1 + 8 = 18, since a plain literal would end at the zero byte and
// leave the acceptable "admin@exa". LocalPartTooLong has 65 bytes, one above SMTP's 64, and
// AddressTooLong has 6 + 249 = 255.
INSTANTIATE_TEST_SUITE_P(
    Mailboxes, ParseMailAddressTest,
    ::testing::Values(
        MailboxCase{"Bare", Admin, MailAddress{{}, Admin}},
        MailboxCase{"BlanksAround", " \tadmin@example.com  ", MailAddress{{}, Admin}},
        MailboxCase{"Named", "Admin <admin@example.com>", MailAddress{"Admin", Admin}},
        MailboxCase{"NamedWithBlanks", "  Network  Admin <admin@example.com> ", MailAddress{"Network  Admin", Admin}},
        MailboxCase{"NoBlankBeforeTheBracket", "Admin<admin@example.com>", MailAddress{"Admin", Admin}},
        MailboxCase{"QuotedName", "\"Dr. Admin (NOC)\" <admin@example.com>", MailAddress{"Dr. Admin (NOC)", Admin}},
        MailboxCase{"BracketsOnly", "<admin@example.com>", MailAddress{{}, Admin}},
        MailboxCase{"AtomCharacters", "first.last+alarm_1@sub-domain.example.com",
                    MailAddress{{}, "first.last+alarm_1@sub-domain.example.com"}},
        MailboxCase{"DomainOfOneLabel", "root@localhost", MailAddress{{}, "root@localhost"}},
        MailboxCase{"Utf8", "J\xc3\xb6rg <j\xc3\xb6rg@b\xc3\xbc" "cher.example>",
                    MailAddress{"J\xc3\xb6rg", "j\xc3\xb6rg@b\xc3\xbc" "cher.example"}},
        // Each of these reached the SMTP commands as written.
        MailboxCase{"ParameterAfterTheAddress", "b@example.com> NOTIFY=NEVER", std::nullopt},
        MailboxCase{"NameWithoutBrackets", "Admin admin@example.com", std::nullopt},
        MailboxCase{"BracketNeverClosed", "Admin <admin@example.com", std::nullopt},
        MailboxCase{"BracketNeverOpened", "admin@example.com>", std::nullopt},
        MailboxCase{"TwoAddresses", "Admin <a@example.com> <b@example.com>", std::nullopt},
        MailboxCase{"TextAfterTheBrackets", "Admin <admin@example.com> NOTIFY=NEVER", std::nullopt},
        MailboxCase{"BracketInTheAddress", "admin<x>@example.com", std::nullopt},
        MailboxCase{"LineBreak", "admin@example.com\r\nRCPT TO:<spy@example.com>", std::nullopt},
        MailboxCase{"LineBreakInTheName", "Admin\r\nBcc: spy@example.com <admin@example.com>", std::nullopt},
        MailboxCase{"ControlCharacter", "ad\x01min@example.com", std::nullopt},
        MailboxCase{"Nul", QByteArray("admin@exa\0mple.com", 18), std::nullopt},
        MailboxCase{"BlankInTheAddress", "ad min@example.com", std::nullopt},
        MailboxCase{"QuoteInTheName", "Ad\"min <admin@example.com>", std::nullopt},
        MailboxCase{"QuotedLocalPart", "\"ad min\"@example.com", std::nullopt},
        MailboxCase{"Empty", "", std::nullopt},
        MailboxCase{"EmptyBrackets", "Admin <>", std::nullopt},
        MailboxCase{"NoAt", "admin.example.com", std::nullopt},
        MailboxCase{"TwoAts", "a@b@example.com", std::nullopt},
        MailboxCase{"NoLocalPart", "@example.com", std::nullopt},
        MailboxCase{"NoDomain", "admin@", std::nullopt},
        MailboxCase{"EmptyPartOfTheLocalPart", "admin..noc@example.com", std::nullopt},
        MailboxCase{"EmptyLabel", "admin@example..com", std::nullopt},
        MailboxCase{"HyphenStartsALabel", "admin@-example.com", std::nullopt},
        MailboxCase{"AddressLiteral", "admin@[192.0.2.1]", std::nullopt},
        MailboxCase{"LocalPartTooLong", QByteArray(65, 'a') + "@example.com", std::nullopt},
        MailboxCase{"AddressTooLong", "admin@" + QByteArray(249, 'a'), std::nullopt}),
    [](const ::testing::TestParamInfo<MailboxCase> &info) { return info.param.name; });

// `mailboxes` keeps the order of the entries in `list`; nothing means the list is refused as a
// whole.
struct ListCase {
    std::string name;
    QByteArray list;
    std::optional<QList<MailAddress>> mailboxes;
};

void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.name;
}

class ParseMailAddressListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ParseMailAddressListTest, TakesEveryEntryOrNone)
{
    EXPECT_EQ(ParseMailAddressList(GetParam().list), GetParam().mailboxes);
}

// A complete mailbox without a name, where Admin is just the address.
const MailAddress Noc{{}, "noc@example.org"};

// BlanksAndEmptyEntries has five pieces between its commas; three are blank and are passed over,
// which leaves two mailboxes. A list of blank pieces alone is refused rather than taken as an
// empty list, and so is a comma inside a quoted name.
INSTANTIATE_TEST_SUITE_P(
    Lists, ParseMailAddressListTest,
    ::testing::Values(
        ListCase{"One", Admin, QList<MailAddress>{{{}, Admin}}},
        ListCase{"Two", "admin@example.com,noc@example.org", QList<MailAddress>{{{}, Admin}, Noc}},
        ListCase{"BlanksAndEmptyEntries", " , admin@example.com ,\t,noc@example.org,",
                 QList<MailAddress>{{{}, Admin}, Noc}},
        ListCase{"NamedAndBare", "Admin <admin@example.com>, noc@example.org",
                 QList<MailAddress>{{"Admin", Admin}, Noc}},
        ListCase{"OneBadEntrySpoilsTheList", "admin@example.com, noc@example.org> NOTIFY=NEVER", std::nullopt},
        ListCase{"CommaInAName", "\"Doe, John\" <admin@example.com>", std::nullopt},
        ListCase{"NothingButSeparators", " , ,", std::nullopt},
        ListCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return info.param.name; });

// `header` is the exact text expected, quotes and escapes included.
struct HeaderCase {
    std::string name;
    MailAddress mailbox;
    QByteArray header;
};

void PrintTo(const HeaderCase &c, std::ostream *out)
{
    *out << c.name;
}

class HeaderMailboxTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderMailboxTest, ShowsTheNameAsMailReadersReadIt)
{
    EXPECT_EQ(HeaderMailbox(GetParam().mailbox), GetParam().header);
}

// Plain words stay unquoted, while the dot and parentheses of Specials call for quotes. Inside
// quotes a quote or backslash gets a backslash before it, so a"b\c grows by two characters. In
// Utf8 the five bytes 4A C3 B6 72 67 become SsO2 and cmc= in base64.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderMailboxTest,
    ::testing::Values(HeaderCase{"Bare", {{}, Admin}, Admin},
                      HeaderCase{"Words", {"Network Admin", Admin}, "Network Admin <admin@example.com>"},
                      HeaderCase{"Specials", {"Dr. Admin (NOC)", Admin}, "\"Dr. Admin (NOC)\" <admin@example.com>"},
                      HeaderCase{"QuoteAndBackslash", {"a\"b\\c", Admin}, "\"a\\\"b\\\\c\" <admin@example.com>"},
                      HeaderCase{"Utf8", {"J\xc3\xb6rg", Admin}, "=?UTF-8?B?SsO2cmc=?= <admin@example.com>"}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

// An encoded word may have 75 characters. Its frame takes 10 + 2, leaving 63, of which base64 can
// use 60, or 45 bytes. With two-byte characters that means 44 at most, so the 80 bytes need at
// least two words.
TEST(HeaderMailboxTest, LongUtf8NameIsCutIntoWordsThatEachHoldWholeCharacters)
{
    QByteArray name;
    for (int i = 0; i < 40; ++i)
        name += "\xc3\xbc";  // 80 bytes: a cut after 45 would split a character
    const QByteArray header = HeaderMailbox({name, Admin});
    ASSERT_TRUE(header.endsWith(" <admin@example.com>"));
    QByteArray decoded;
    // Base64 and the frame contain no blank, so splitting at blanks yields the encoded words. A
    // doubled blank would yield an empty word and fail the next check.
    for (const QByteArray &word : header.chopped(QByteArray(" <admin@example.com>").size()).split(' ')) {
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
        EXPECT_LE(word.size(), 75);
        // Drops the 10 characters of "=?UTF-8?B?" and the 2 of "?=", which the assertion above has
        // made sure are there.
        const QByteArray part = QByteArray::fromBase64(word.mid(10).chopped(2));
        // Decoding half a character gives a replacement character, which encodes back to other
        // bytes than those in `part`.
        EXPECT_TRUE(QString::fromUtf8(part).toUtf8() == part) << "a word ends inside a character";
        decoded += part;
    }
    // The parts are joined without blanks because a mail reader drops the blank between two
    // encoded words.
    EXPECT_EQ(decoded, name);
}

}  // namespace
