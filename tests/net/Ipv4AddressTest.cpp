/*
 * Checks two parsers of IPv4 text against tables whose rows give the expected dotted form, or none
 * where the text must be refused. ParseIpv4Address is held to the reading of inet_addr: one to
 * four parts in decimal, octal or hexadecimal, the last part filling the bytes that remain, and
 * anything after a blank ignored. ParseWholeIpv4Address reads the same number forms but refuses
 * text with anything after the address. Both tests settle whether a value came back before they
 * compare it.
 */
#include "net/Ipv4Address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct AddressCase {
    const char *name;
    QByteArray text;
    std::optional<QByteArray> dotted;  // none: refused
};

void PrintTo(const AddressCase &c, std::ostream *out)
{
    *out << c.name;
}

class ParseIpv4 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseIpv4, FollowsTheRulesOfInetAddr)
{
    const AddressCase &c = GetParam();
    const std::optional<Ipv4Address> parsed = ParseIpv4Address(c.text);
    // Ends the test on a mismatch, so c.dotted is known to hold a value where it is dereferenced
    // below.
    ASSERT_EQ(parsed.has_value(), c.dotted.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->dotted(), *c.dotted);
    }
}

// Worked values: in 10.1.258 the last part fills two bytes, and 258 is 1 * 256 + 2, hence
// 10.1.1.2. 167772161 is 0x0A000001, hence 10.0.0.1. A leading zero means octal, so 012 is 10 and
// 0377 is 255.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseIpv4,
    ::testing::Values(AddressCase{"FourDecimalParts", "10.0.0.1", "10.0.0.1"},
                      AddressCase{"ThreePartsLastIsSixteenBits", "10.1.258", "10.1.1.2"},
                      AddressCase{"TwoPartsLastIsTwentyFourBits", "127.1", "127.0.0.1"},
                      AddressCase{"OnePartIsThirtyTwoBits", "167772161", "10.0.0.1"},
                      AddressCase{"HexadecimalParts", "0x0A.0X0.0x0.0xff", "10.0.0.255"},
                      AddressCase{"OctalParts", "012.0.0.0377", "10.0.0.255"},
                      AddressCase{"HexadecimalWhole", "0x7f000001", "127.0.0.1"},
                      AddressCase{"TrailingBlankAndWhatFollows", "10.0.0.1 router", "10.0.0.1"},
                      AddressCase{"AllZeros", "0.0.0.0", "0.0.0.0"}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Refused, ParseIpv4,
    ::testing::Values(AddressCase{"Empty", "", std::nullopt}, AddressCase{"HostName", "router1", std::nullopt},
                      AddressCase{"Localhost", "localhost", std::nullopt},
                      AddressCase{"AllOnesCannotBeToldFromFailure", "255.255.255.255", std::nullopt},
                      AddressCase{"AllOnesAsOnePart", "4294967295", std::nullopt},
                      AddressCase{"PartAbove255", "10.0.0.256", std::nullopt},
                      AddressCase{"FiveParts", "1.2.3.4.5", std::nullopt},
                      AddressCase{"EmptyPart", "1..2.3", std::nullopt},
                      AddressCase{"TrailingDot", "1.2.3.", std::nullopt},
                      AddressCase{"EightInOctal", "08.0.0.1", std::nullopt},
                      AddressCase{"HexPrefixWithoutDigits", "0x.1.1.1", std::nullopt},
                      AddressCase{"LeadingBlank", " 10.0.0.1", std::nullopt},
                      AddressCase{"Negative", "-1.0.0.1", std::nullopt},
                      AddressCase{"EmbeddedNul", QByteArray("10.0.0.1\0x", 10), std::nullopt},
                      AddressCase{"TooBigForThirtyTwoBits", "4294967296", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Shares the row type with ParseIpv4 but has a fixture name of its own, because a parameter table
// applies to all tests of the fixture it names.
class ParseWholeIpv4 : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseWholeIpv4, TakesTheTextOnlyWhenAllOfItIsTheAddress)
{
    const AddressCase &c = GetParam();
    const std::optional<Ipv4Address> parsed = ParseWholeIpv4Address(c.text);
    ASSERT_EQ(parsed.has_value(), c.dotted.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->dotted(), *c.dotted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ParseWholeIpv4,
    ::testing::Values(AddressCase{"Dotted", "10.0.0.1", "10.0.0.1"},
                      AddressCase{"OctalAndHexadecimalAsInetAddrReadsThem", "0177.0.0.0x1", "127.0.0.1"},
                      AddressCase{"TrailingBlank", "10.0.0.1 ", std::nullopt},
                      AddressCase{"TextAfterABlank", "10.0.0.1 router", std::nullopt},
                      AddressCase{"LineBreakAndAForgedEntry", "10.0.0.1\nevil ssh-ed25519 AAAA", std::nullopt},
                      AddressCase{"Tab", "10.0.0.1\t", std::nullopt},
                      AddressCase{"HostName", "core-sw-1", std::nullopt},
                      AddressCase{"AllOnes", "255.255.255.255", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
