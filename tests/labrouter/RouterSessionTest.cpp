// The lab router's dialogue without a socket: what a Telnet client sends in,
// what the router answers.
#include "labrouter/RouterSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Byte 255, which opens every Telnet command. The tests join it with command and option bytes.
const QByteArray Iac("\xff", 1);

class RouterSessionTest : public ::testing::Test {
protected:
    // Types each line with a CR, as a Telnet client does with echo on; all the answers.
    QByteArray type(RouterSession &session, const QByteArrayList &lines)
    {
        // receive() returns what the router sends back, so the result holds the echo of each line
        // as well as its output and the next prompt.
        QByteArray answers;
        for (const QByteArray &line : lines)
            answers += session.receive(line + '\r');
        return answers;
    }
    QByteArray loggedIn(RouterSession &session)
    {
        // start() comes first because it begins the dialogue with the Username prompt. Its
        // greeting is not part of the result, which starts with the echoed user name.
        session.start();
        return type(session, {RouterSession::Username, RouterSession::Password});
    }

    // The configuration that the sessions of one test have in common. GoogleTest builds a new
    // fixture for each test, so changes do not reach the next one.
    SharedConfiguration shared;
};

TEST_F(RouterSessionTest, TheLoginEchoesTheUserButNeverThePassword)
{
    RouterSession session(shared);
    EXPECT_TRUE(session.start().endsWith("User Access Verification\r\n\r\nUsername: "));
    // The name comes in two pieces, "ad" and "min", each echoed as it arrives. The answer to the
    // password holds only the line end and the prompt.
    EXPECT_EQ(session.receive("ad"), "ad");
    EXPECT_EQ(session.receive("min\r\n"), "min\r\nPassword: ");
    EXPECT_EQ(session.receive("lab-pass\r\n"), "\r\nlab-r1#");
}

// Tries a wrong password, a wrong user with the right password, and a password one letter short.
// The session must outlast the second failure and end with the third.
TEST_F(RouterSessionTest, AWrongLoginAsksAgainAndTheThirdEndsTheSession)
{
    RouterSession session(shared);
    session.start();
    EXPECT_EQ(type(session, {"admin", "wrong"}), "admin\r\nPassword: \r\n% Login invalid\r\n\r\nUsername: ");
    type(session, {"guest", "lab-pass"});
    EXPECT_FALSE(session.ended());
    type(session, {"admin", "lab-pas"});
    EXPECT_TRUE(session.ended());
}

struct LineEndCase {
    const char *name;
    QByteArray typed;
};

void PrintTo(const LineEndCase &c, std::ostream *out)
{
    *out << c.name;
}

class LineEnds : public RouterSessionTest, public ::testing::WithParamInterface<LineEndCase> {};

// An LF or NUL after the CR belongs to the same line end. Were it taken for another, a second
// "\r\nlab-r1#" would follow.
TEST_P(LineEnds, EndTheLineOnce)
{
    RouterSession session(shared);
    loggedIn(session);
    EXPECT_EQ(session.receive(GetParam().typed), "enable\r\nlab-r1#");
}

// The length 8 counts the six letters, the CR and the NUL; without it QByteArray would stop before
// the NUL.
INSTANTIATE_TEST_SUITE_P(Telnet, LineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "enable\r\n"},
                                           LineEndCase{"CrNul", QByteArray("enable\r\0", 8)},
                                           LineEndCase{"Lf", "enable\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RouterSessionTest, OptionsNotOfferedAreRefusedAndCommandsSplitAcrossReadsAreTakenWhole)
{
    RouterSession session(shared);
    // The first block ends in a lone IAC, and the second starts with the rest of that command, so
    // the session has to keep its state between calls. DO NAWS is answered with WONT (0xfc), WILL
    // TERMINAL-TYPE with DONT (0xfe).
    session.start();
    // DO ECHO agrees to the offer; DO NAWS and WILL TERMINAL-TYPE are refused.
    EXPECT_EQ(session.receive(Iac + "\xfd\x01" + Iac + "\xfd\x1f" + Iac), Iac + "\xfc\x1f");
    // The subnegotiation from 0xfa to 0xf0 gets no answer, and the letter after it is echoed as
    // typed text. "a" is a literal of its own because "\xf0a" would read it as one more hex digit.
    EXPECT_EQ(session.receive("\xfb\x18" + Iac + "\xfa\x18\x00" + Iac + "\xf0" + "a"), Iac + "\xfe\x18" + "a");
}

TEST_F(RouterSessionTest, ShowRunningConfigPagesUntilTerminalLengthZero)
{
    RouterSession session(shared);
    loggedIn(session);
    const QByteArray paged = type(session, {"sh run"});
    EXPECT_TRUE(paged.startsWith("sh run\r\nBuilding configuration...\r\n")) << paged.constData();
    EXPECT_TRUE(paged.endsWith(" --More-- "));
    // One line end belongs to the echoed command, so 23 lines of the configuration come before the
    // pager stops; the --More-- prompt has none.
    EXPECT_EQ(paged.count("\r\n"), 24);
    QByteArray rest;
    // Each blank asks for the next page. The size limit ends the loop if pages keep coming and the
    // prompt does not.
    while (!rest.endsWith("lab-r1#") && rest.size() < 10000)
        rest += session.receive(" ");
    EXPECT_TRUE(rest.endsWith("end\r\nlab-r1#")) << rest.constData();

    const QByteArray whole = type(session, {"terminal length 0", "show running-config"});
    EXPECT_FALSE(whole.contains("--More--"));
    EXPECT_TRUE(whole.endsWith("!\r\nend\r\nlab-r1#")) << whole.constData();
}

TEST_F(RouterSessionTest, AKeyOtherThanSpaceOrEnterEndsThePaging)
{
    RouterSession session(shared);
    loggedIn(session);
    type(session, {"show running-config"});
    // The pager's " --More-- " is ten characters wide: a CR, ten blanks and another CR wipe it
    // before the prompt is written over it. The key itself is not echoed.
    EXPECT_EQ(session.receive("q"), "\r          \rlab-r1#");
    // An empty line gives just a new prompt, which shows that the q did not stay behind as typed
    // input.
    EXPECT_EQ(session.receive("\r"), "\r\nlab-r1#");
}

TEST_F(RouterSessionTest, AConfigurationChangeShowsInTheNextSessionsBackup)
{
    RouterSession first(shared);
    loggedIn(first);
    // Taken by a session of its own, which is gone before the change, while first stays logged in
    // throughout.
    const QByteArray before = [&] {
        RouterSession backup(shared);
        loggedIn(backup);
        return type(backup, {"terminal length 0", "show running-config"});
    }();
    // Mixes full and shortened commands such as "conf t", "int gi0/0" and "desc"; a count of 0
    // means that the router took every one.
    EXPECT_EQ(type(first, {"conf t", "int gi0/0", "description uplink to ISP (circuit 4711, 200 Mbit/s)",
                           "interface GigabitEthernet0/1.30", "desc voice", "encapsulation dot1q 30",
                           "ip address 10.10.30.1 255.255.255.0", "end"})
                  .count("% Invalid"),
              0);

    RouterSession backup(shared);
    loggedIn(backup);
    const QByteArray after = type(backup, {"terminal length 0", "show running-config"});
    EXPECT_TRUE(before.contains("interface GigabitEthernet0/0\r\n description uplink to ISP (circuit 4711)\r\n"));
    // The new description stands where the old one did, ahead of the address, so it replaces that
    // line and does not add a second.
    EXPECT_TRUE(after.contains("interface GigabitEthernet0/0\r\n description uplink to ISP (circuit 4711, 200 "
                               "Mbit/s)\r\n ip address 192.0.2.1"))
        << after.constData();
    // The new subinterface must appear between GigabitEthernet0/1 and 0/2, not at the end. The
    // "dot1q" that was typed is written back as "dot1Q".
    EXPECT_TRUE(after.contains(" no shutdown\r\n!\r\ninterface GigabitEthernet0/1.30\r\n description voice\r\n "
                               "encapsulation dot1Q 30\r\n ip address 10.10.30.1 255.255.255.0\r\n!\r\n"
                               "interface GigabitEthernet0/2\r\n"))
        << after.constData();
}

struct RefusedCase {
    const char *name;
    QByteArrayList lines;
};

void PrintTo(const RefusedCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedCommands : public RouterSessionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommands, SayInvalidInputAndChangeNothing)
{
    RouterSession session(shared);
    loggedIn(session);
    const QByteArray before = [&] {
        // Held only for the copy. The session works on the same configuration in the same thread,
        // and a std::mutex cannot be taken again by the thread that holds it.
        const std::lock_guard lock(shared.mutex);
        return shared.configuration.runningConfig();
    }();
    const QByteArray answers = type(session, GetParam().lines);
    // Exactly one: the lines around the refused one, such as "conf t" and "end", must be accepted.
    EXPECT_EQ(answers.count("% Invalid input detected at '^' marker."), 1) << answers.constData();
    const std::lock_guard lock(shared.mutex);
    EXPECT_EQ(shared.configuration.runningConfig(), before);
}

// The refused line sits at a different depth from case to case: at the prompt, in configuration
// mode or under an interface. "hostname lab r1" has to be refused whole, not cut to "lab", and
// Gi0/9.30 is well formed but has no interface 0/9 to belong to.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommands,
    ::testing::Values(RefusedCase{"Unknown", {"reload"}},
                      RefusedCase{"TerminalLengthNotANumber", {"terminal length all"}},
                      RefusedCase{"InterfaceTheRouterHasNot", {"conf t", "interface FastEthernet0/0", "end"}},
                      RefusedCase{"SubinterfaceOfNoInterface", {"conf t", "interface Gi0/9.30", "end"}},
                      RefusedCase{"InterfaceLineUnknown", {"conf t", "int gi0/2", "speed 100", "end"}},
                      RefusedCase{"AddressWithoutAMask", {"conf t", "int gi0/2", "ip address 10.0.0.1", "end"}},
                      RefusedCase{"HostnameWithABlank", {"conf t", "hostname lab r1", "end"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RouterSessionTest, ANewHostnameIsThePromptOfEverySession)
{
    RouterSession session(shared);
    loggedIn(session);
    // The new name shows in the very next prompt, while the session is still in configuration
    // mode.
    EXPECT_TRUE(type(session, {"configure terminal", "hostname lab-r2"}).endsWith("lab-r2(config)#"));
    // Ctrl-Z acts without a CR: it is echoed as ^Z and leaves configuration mode.
    EXPECT_EQ(session.receive("\x1a"), "^Z\r\nlab-r2#");
    RouterSession next(shared);
    EXPECT_TRUE(loggedIn(next).endsWith("lab-r2#"));
}

TEST_F(RouterSessionTest, ExitEndsTheSession)
{
    RouterSession session(shared);
    loggedIn(session);
    type(session, {"exit"});
    EXPECT_TRUE(session.ended());
}

}  // namespace
