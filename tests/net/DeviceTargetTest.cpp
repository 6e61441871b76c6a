/*
 * Checks ResolveDeviceTarget on addresses as a user types them, with one parameterized test fed by
 * two tables. Kept and Refused build the rows, and the result is a variant holding either a
 * DeviceTarget or the words of a refusal. A resolved target is printed against both the Telnet and
 * the SSH default port, because its text leaves the port out only when it equals the default
 * passed in. A refusal is matched by a part of its message.
 */
#include "net/DeviceTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

struct TargetCase {
    const char *name;
    QByteArray typed;
    // The kept form for Telnet and for SSH, or a part of the refusal.
    QByteArray telnetText;
    QByteArray sshText;
    // Empty for a row that must resolve. The test picks its branch by this field, so a refused row
    // needs some text here.
    QString refusal;
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const TargetCase &c, std::ostream *out)
{
    *out << c.name;
}

TargetCase Kept(const char *name, QByteArray typed, QByteArray telnetText, QByteArray sshText)
{
    return {name, std::move(typed), std::move(telnetText), std::move(sshText), {}};
}

TargetCase Refused(const char *name, QByteArray typed, QString refusal)
{
    return {name, std::move(typed), {}, {}, std::move(refusal)};
}

class ResolveTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ResolveTarget, KeepsOneFormOrSaysWhyNot)
{
    const TargetCase &c = GetParam();
    const auto result = ResolveDeviceTarget(c.typed, std::chrono::seconds(10));
    if (c.refusal.isEmpty()) {
        const DeviceTarget *target = std::get_if<DeviceTarget>(&result);
        // The streamed text is evaluated only when the assertion fails. On a passing row
        // std::get<QString> would throw, because the variant then holds the DeviceTarget.
        ASSERT_NE(target, nullptr) << std::get<QString>(result).toStdString();
        EXPECT_EQ(target->text(TelnetDefaultPort), c.telnetText);
        EXPECT_EQ(target->text(SshDefaultPort), c.sshText);
    } else {
        const QString *refusal = std::get_if<QString>(&result);
        ASSERT_NE(refusal, nullptr) << std::get<DeviceTarget>(result).text(TelnetDefaultPort).constData();
        EXPECT_TRUE(refusal->contains(c.refusal)) << refusal->toStdString();
    }
}

// A host name is kept as the address it resolves to, so the localhost rows need a resolver that
// answers 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Forms, ResolveTarget,
    ::testing::Values(Kept("Address", "10.0.0.1", "10.0.0.1", "10.0.0.1"),
                      Kept("AddressAsInetAddrReadsIt", "127.1", "127.0.0.1", "127.0.0.1"),
                      Kept("AddressAndPort", "10.0.0.1:2001", "10.0.0.1:2001", "10.0.0.1:2001"),
                      Kept("TelnetPortIsTelnetsDefault", "10.0.0.1:23", "10.0.0.1", "10.0.0.1:23"),
                      Kept("SshPortIsSshsDefault", "10.0.0.1:22", "10.0.0.1:22", "10.0.0.1"),
                      Kept("LastPort", "10.0.0.1:65535", "10.0.0.1:65535", "10.0.0.1:65535"),
                      Kept("HostName", "localhost", "127.0.0.1", "127.0.0.1"),
                      Kept("HostNameAndPort", "localhost:2323", "127.0.0.1:2323", "127.0.0.1:2323")));

INSTANTIATE_TEST_SUITE_P(
    Refusals, ResolveTarget,
    ::testing::Values(Refused("Empty", "", "no address or host name is given"),
                      Refused("OnlyAPort", ":2323", "no address or host name is given before the port"),
                      Refused("Blank", "10.0.0.1 x", "a blank or a control character"),
                      Refused("BlankBeforePort", "10.0.0.1 :23", "a blank or a control character"),
                      Refused("LineBreak", "10.0.0.1\n", "a blank or a control character"),
                      Refused("EmptyPort", "10.0.0.1:", "the port \"\" is not a number from 1 to 65535"),
                      Refused("PortZero", "10.0.0.1:0", "the port \"0\" is not a number"),
                      Refused("PortTooLarge", "10.0.0.1:65536", "the port \"65536\" is not a number"),
                      Refused("PortNotANumber", "router:telnet", "the port \"telnet\" is not a number"),
                      Refused("SignedPort", "10.0.0.1:+23", "the port \"+23\" is not a number"),
                      Refused("Ipv6", "fe80::1", "more than one \":\""),
                      Refused("AddressPartTooLarge", "10.0.0.256", "\"10.0.0.256\" is not an IPv4 address"),
                      Refused("AllOnes", "255.255.255.255:23", "\"255.255.255.255\" is not an IPv4 address"),
                      Refused("NameWithSlash", "lab/r1", "\"lab/r1\" is neither an IPv4 address nor a host name"),
                      Refused("NameWithEmptyPart", "lab..example", "is neither an IPv4 address nor a host name"),
                      Refused("NameStartingWithHyphen", "-r1:23", "\"-r1\" is neither"),
                      Refused("UnknownName", "no-such-device.invalid",
                              "the host name \"no-such-device.invalid\" does not resolve")));

}  // namespace
