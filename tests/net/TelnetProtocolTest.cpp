/*
 * Feeds byte strings to a TelnetProtocol, without a socket, and compares the data and answers that
 * come out. A ProtocolCase goes through receive() read by read; finished blocks and answers are
 * collected on the way, and takePendingData() gives up the rest at the end. Further tables check
 * two things the protocol remembers, whether the peer has sent a command and whether it echoes.
 * The last one checks how a typed character is encoded, which depends on the first of these. Each
 * case that reads input starts with a new protocol object, so no negotiated state passes from one
 * row to the next.
 */
#include "net/TelnetProtocol.h"
#include "TelnetBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace telnet;

namespace {

// The one terminal type given in answer to SendTerminalType, whatever further bytes the request
// carries.
const QByteArray DumbTerminal = Bytes({Iac, Sb, OptionTerminalType, TerminalTypeIs}) + "dumb" + Bytes({Iac, Se});
const QByteArray SendTerminalType = Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend, Iac, Se});

// One conversation and all that must come of it. Data appears either in blocks or in pending,
// never in both: a block was closed while reading, pending is what was still open after the last
// read.
struct ProtocolCase {
    const char *name;
    std::vector<QByteArray> reads;      // fed one after the other, as separate reads
    std::vector<QByteArray> blocks;     // handed on while reading
    QByteArray pending;                 // left when no more input waits
    QByteArray answer;                  // everything written back
};

// GoogleTest would otherwise print a failing parameter with all its fields; the name is enough to
// find the row.
void PrintTo(const ProtocolCase &c, std::ostream *out)
{
    *out << c.name;
}

class TelnetProtocolCases : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(TelnetProtocolCases, HandsOnDataAndAnswersAsTheTableSays)
{
    const ProtocolCase &c = GetParam();
    // One object for all reads of a case, since a command cut in two by a read can only be put
    // together from state kept between the calls.
    TelnetProtocol protocol;
    std::vector<QByteArray> blocks;
    QByteArray answer;
    for (const QByteArray &read : c.reads) {
        TelnetProtocol::Received received = protocol.receive(read);
        blocks.insert(blocks.end(), received.blocks.begin(), received.blocks.end());
        // Answers are joined over all reads, so a row fixes their order and number but not the
        // read that caused them.
        answer += received.answer;
    }
    EXPECT_EQ(blocks, c.blocks);
    // Taken only after the last read, because taking it earlier would cut the data at a place the
    // table does not describe.
    EXPECT_EQ(protocol.takePendingData(), c.pending);
    EXPECT_EQ(answer.toHex(' '), c.answer.toHex(' '));
}

// The direction decides as well as the option: terminal type is accepted when the peer asks us to
// use it with DO, end of record when the peer offers it with WILL, echo both ways. A first WONT or
// DONT is answered although nothing was agreed before. The next table shows that the same WONT
// after our own DONT is not, so an option not yet discussed and an option refused are different
// states. In its row EveryChangeOfStateAnswered, four requests get three answers: the second WONT
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    OptionTable, TelnetProtocolCases,
    ::testing::Values(
        ProtocolCase{"WillEchoAcceptedWithDo", {Bytes({Iac, Will, OptionEcho})}, {}, {}, Bytes({Iac, Do, OptionEcho})},
        ProtocolCase{"WillEndOfRecordAcceptedWithDo", {Bytes({Iac, Will, OptionEndOfRecord})}, {}, {},
                     Bytes({Iac, Do, OptionEndOfRecord})},
        ProtocolCase{"WillOtherOptionRefusedWithDont", {Bytes({Iac, Will, OptionSuppressGoAhead})}, {}, {},
                     Bytes({Iac, Dont, OptionSuppressGoAhead})},
        ProtocolCase{"WontAnsweredWithDont", {Bytes({Iac, Wont, OptionEcho})}, {}, {}, Bytes({Iac, Dont, OptionEcho})},
        ProtocolCase{"DoTerminalTypeAcceptedWithWill", {Bytes({Iac, Do, OptionTerminalType})}, {}, {},
                     Bytes({Iac, Will, OptionTerminalType})},
        ProtocolCase{"DoEchoAcceptedWithWill", {Bytes({Iac, Do, OptionEcho})}, {}, {}, Bytes({Iac, Will, OptionEcho})},
        ProtocolCase{"DoOtherOptionRefusedWithWont", {Bytes({Iac, Do, OptionWindowSize})}, {}, {},
                     Bytes({Iac, Wont, OptionWindowSize})},
        ProtocolCase{"DontAnsweredWithWont", {Bytes({Iac, Dont, OptionTerminalType})}, {}, {},
                     Bytes({Iac, Wont, OptionTerminalType})},
        ProtocolCase{"TerminalTypeSendAnsweredDumb", {SendTerminalType}, {}, {}, DumbTerminal},
        ProtocolCase{"TerminalTypeSendWithMoreBytesAnsweredDumb",
                     {Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend, 'x', Iac, Se})}, {}, {}, DumbTerminal},
        ProtocolCase{"TerminalTypeIsNotAnswered",
                     {Bytes({Iac, Sb, OptionTerminalType, TerminalTypeIs, 'v', 't', Iac, Se})}, {}, {}, {}},
        ProtocolCase{"OtherSubnegotiationNotAnswered",
                     {Bytes({Iac, Sb, OptionWindowSize, TerminalTypeSend, Iac, Se})}, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A request for the state already agreed gets no answer, so two peers that
// acknowledge everything cannot answer each other for ever; a refusal is
// repeated for every new request.
INSTANTIATE_TEST_SUITE_P(
    RepeatedRequests, TelnetProtocolCases,
    ::testing::Values(
        ProtocolCase{"AcceptedRequestAnsweredOnce",
                     {Bytes({Iac, Will, OptionEcho, Iac, Will, OptionEcho, Iac, Do, OptionTerminalType, Iac, Do,
                             OptionTerminalType})},
                     {}, {}, Bytes({Iac, Do, OptionEcho, Iac, Will, OptionTerminalType})},
        ProtocolCase{"RefusedRequestRefusedEachTime",
                     {Bytes({Iac, Will, OptionSuppressGoAhead, Iac, Will, OptionSuppressGoAhead, Iac, Do,
                             OptionWindowSize, Iac, Do, OptionWindowSize})},
                     {}, {},
                     Bytes({Iac, Dont, OptionSuppressGoAhead, Iac, Dont, OptionSuppressGoAhead, Iac, Wont,
                            OptionWindowSize, Iac, Wont, OptionWindowSize})},
        ProtocolCase{"AcknowledgedRefusalNotAnswered",
                     {Bytes({Iac, Will, OptionSuppressGoAhead, Iac, Wont, OptionSuppressGoAhead, Iac, Do,
                             OptionWindowSize, Iac, Dont, OptionWindowSize})},
                     {}, {}, Bytes({Iac, Dont, OptionSuppressGoAhead, Iac, Wont, OptionWindowSize})},
        ProtocolCase{"EveryChangeOfStateAnswered",
                     {Bytes({Iac, Will, OptionEcho, Iac, Wont, OptionEcho, Iac, Wont, OptionEcho, Iac, Will,
                             OptionEcho})},
                     {}, {}, Bytes({Iac, Do, OptionEcho, Iac, Dont, OptionEcho, Iac, Do, OptionEcho})},
        ProtocolCase{"TerminalTypeSendAnsweredEachTime", {SendTerminalType + SendTerminalType}, {}, {},
                     DumbTerminal + DumbTerminal}),
    [](const auto &info) { return std::string(info.param.name); });

// Plain data stays pending; an end of record or the start of a subnegotiation closes the block
// before it, unless that block is empty. The byte after IAC is consumed with it even when it is no
// known command, so IAC 'x' "yz" leaves "yz". A NUL is dropped only directly after a CR: "\r\r\0"
// leaves two CRs, and "a\0b" stays whole. A subnegotiation ends at IAC SE or at another command;
// in the second case its request goes unanswered, but the command gets its answer. Literals such
// as "a\xff" "b" are split because b would be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    DataAndCommands, TelnetProtocolCases,
    ::testing::Values(
        ProtocolCase{"PlainDataWaitsForThePause", {"Router>"}, {}, "Router>", {}},
        ProtocolCase{"DoubledIacIsOneDataByte", {"a" + Bytes({Iac, Iac}) + "b"}, {}, "a\xff" "b", {}},
        ProtocolCase{"OtherCommandsDropped", {"a" + Bytes({Iac, Nop}) + "b" + Bytes({Iac, Ga}) + "c"}, {}, "abc", {}},
        ProtocolCase{"GarbageAfterIacDropped", {Bytes({Iac, 'x'}) + "yz"}, {}, "yz", {}},
        ProtocolCase{"EndOfSubnegotiationOutsideOneDropped", {Bytes({Iac, Se}) + "ok"}, {}, "ok", {}},
        ProtocolCase{"ControlCharactersAreData", {"\a\x1b[0m\b"}, {}, "\a\x1b[0m\b", {}},
        ProtocolCase{"CrNulIsABareCr", {QByteArray("x\r\0y", 4)}, {}, "x\ry", {}},
        ProtocolCase{"NulWithoutCrIsData", {QByteArray("a\0b", 3)}, {}, QByteArray("a\0b", 3), {}},
        ProtocolCase{"CrLfKept", {"a\r\nb"}, {}, "a\r\nb", {}},
        ProtocolCase{"CrCrNulKeepsBothCrs", {QByteArray("\r\r\0", 3)}, {}, "\r\r", {}},
        ProtocolCase{"EndOfRecordEndsABlock", {"ab" + Bytes({Iac, Eor}) + "cd"}, {"ab"}, "cd", {}},
        ProtocolCase{"EmptyBlocksNotHandedOn", {Bytes({Iac, Eor, Iac, Eor})}, {}, {}, {}},
        ProtocolCase{"SubnegotiationStartEndsABlock", {"ab" + SendTerminalType + "cd"}, {"ab"}, "cd", DumbTerminal},
        ProtocolCase{"SubnegotiationIsNotData",
                     {"a" + Bytes({Iac, Sb, OptionWindowSize, 0, 80, 0, 24, Iac, Se}) + "b"}, {"a"}, "b", {}},
        ProtocolCase{"DoubledIacInsideSubnegotiationIsNotItsEnd",
                     {Bytes({Iac, Sb, OptionTerminalType, Iac, Iac, 'x', Iac, Se}) + "ok"}, {}, "ok", {}},
        ProtocolCase{"UnfinishedSubnegotiationSwallowsWhatFollows",
                     {Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend}) + "Router>"}, {}, {}, {}},
        ProtocolCase{"CommandInsideSubnegotiationEndsItUnanswered",
                     {Bytes({Iac, Sb, OptionTerminalType, TerminalTypeSend, Iac, Will, OptionEcho}) + "x"}, {}, "x",
                     Bytes({Iac, Do, OptionEcho})}),
    [](const auto &info) { return std::string(info.param.name); });

// Cuts at the places where the parser has to remember something: after IAC, after WILL, after CR,
// and inside a subnegotiation, once even between its closing IAC and SE. The results must equal
// those of the same bytes in a single read. For CrNul, the CR has already been taken as data when
// the NUL to be dropped arrives with the next read.
INSTANTIATE_TEST_SUITE_P(
    SplitAcrossReads, TelnetProtocolCases,
    ::testing::Values(
        ProtocolCase{"OptionRequest",
                     {Bytes({Iac}), Bytes({Will}), Bytes({OptionEcho})}, {}, {}, Bytes({Iac, Do, OptionEcho})},
        ProtocolCase{"DoubledIac", {"a" + Bytes({Iac}), Bytes({Iac}) + "b"}, {}, "a\xff" "b", {}},
        ProtocolCase{"CrNul", {"x\r", QByteArray("\0y", 2)}, {}, "x\ry", {}},
        ProtocolCase{"Subnegotiation",
                     {Bytes({Iac, Sb}), Bytes({OptionTerminalType}), Bytes({TerminalTypeSend, Iac}), Bytes({Se})}, {},
                     {}, DumbTerminal},
        ProtocolCase{"EndOfRecord", {"ab" + Bytes({Iac}), Bytes({Eor}) + "c"}, {"ab"}, "c", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TelnetProtocol, AStreamWithoutPauseIsHandedOnInBlocksOfTheMaximumSize)
{
    TelnetProtocol protocol;
    // Five bytes more than a whole number of blocks, so that both the full blocks and the
    // remainder can be seen.
    const QByteArray megabyte(1024 * 1024 + 5, 'x');
    const TelnetProtocol::Received received = protocol.receive(megabyte);
    // 16 full blocks and 5 bytes left over make up 1,048,581 bytes only if MaxBlockSize is 65,536.
    // Changing that constant means changing this number too.
    ASSERT_EQ(received.blocks.size(), 16u);
    for (const QByteArray &block : received.blocks)
        EXPECT_EQ(block.size(), TelnetProtocol::MaxBlockSize);
    // The remainder is not handed on by receive(), as it neither fills a block nor meets a command
    // that ends one.
    EXPECT_EQ(protocol.takePendingData(), QByteArray(5, 'x'));
}

// Serves two tables: commandSeen is the expected peerSentCommand() in the first and the expected
// peerEchoes() in the second.
struct CommandSeenCase {
    const char *name;
    QByteArray input;
    bool commandSeen;
};

void PrintTo(const CommandSeenCase &c, std::ostream *out)
{
    *out << c.name;
}

class PeerSentCommand : public ::testing::TestWithParam<CommandSeenCase> {};

TEST_P(PeerSentCommand, CountsOnlyRealCommands)
{
    TelnetProtocol protocol;
    // The returned blocks and answers are ignored; only the state left behind in the protocol
    // matters here.
    protocol.receive(GetParam().input);
    EXPECT_EQ(protocol.peerSentCommand(), GetParam().commandSeen);
}

// A doubled IAC is the data byte 0xff and does not show that the peer speaks Telnet. Counting it
// would change how a carriage return is sent, as the Characters table shows. A command that needs
// no answer, such as NOP or GA, counts like any other.
INSTANTIATE_TEST_SUITE_P(
    Commands, PeerSentCommand,
    ::testing::Values(CommandSeenCase{"PlainData", "login: ", false},
                      CommandSeenCase{"DoubledIacIsData", Bytes({Iac, Iac}), false},
                      CommandSeenCase{"OptionRequest", Bytes({Iac, Will, OptionEcho}), true},
                      CommandSeenCase{"NoOperation", Bytes({Iac, Nop}), true},
                      CommandSeenCase{"GoAhead", Bytes({Iac, Ga}), true}),
    [](const auto &info) { return std::string(info.param.name); });

class PeerEchoes : public ::testing::TestWithParam<CommandSeenCase> {};

TEST_P(PeerEchoes, OnlyOnceItOfferedAndWeAgreed)
{
    TelnetProtocol protocol;
    protocol.receive(GetParam().input);
    EXPECT_EQ(protocol.peerEchoes(), GetParam().commandSeen);
}

// The two directions are kept apart: DO ECHO asks our side to echo and says nothing about the
// peer, although it is accepted. A later WONT takes the peer's offer back.
INSTANTIATE_TEST_SUITE_P(
    Negotiations, PeerEchoes,
    ::testing::Values(CommandSeenCase{"NeverNegotiated", "login: ", false},
                      CommandSeenCase{"WillEcho", Bytes({Iac, Will, OptionEcho}), true},
                      CommandSeenCase{"WillThenWontEcho", Bytes({Iac, Will, OptionEcho, Iac, Wont, OptionEcho}), false},
                      CommandSeenCase{"AsksUsToEcho", Bytes({Iac, Do, OptionEcho}), false},
                      CommandSeenCase{"WillAnotherOption", Bytes({Iac, Will, OptionEndOfRecord}), false}),
    [](const auto &info) { return std::string(info.param.name); });

struct EncodeCase {
    const char *name;
    char character;
    // Passed in by the caller because encodeCharacter() is static and sees no protocol object.
    bool peerSentCommand;
    QByteArray wire;
};

void PrintTo(const EncodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class EncodeCharacter : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCharacter, PutsTheCharacterOnTheWire)
{
    const EncodeCase &c = GetParam();
    EXPECT_EQ(TelnetProtocol::encodeCharacter(c.character, c.peerSentCommand).toHex(' '), c.wire.toHex(' '));
}

// Only CR depends on the flag: CR LF until the peer has sent a command, CR alone afterwards. The
// byte 0xff is doubled, since a single one would start a command at the other end. The NUL needs
// an explicit length, as a C string holding just that would be empty.
INSTANTIATE_TEST_SUITE_P(
    Characters, EncodeCharacter,
    ::testing::Values(EncodeCase{"CrBeforeAnyCommandIsCrLf", '\r', false, "\r\n"},
                      EncodeCase{"CrAfterACommandIsCrAlone", '\r', true, "\r"},
                      EncodeCase{"LetterIsOneByte", 'a', true, "a"},
                      EncodeCase{"LineFeedIsOneByte", '\n', false, "\n"},
                      EncodeCase{"NulIsOneByte", '\0', false, QByteArray(1, '\0')},
                      EncodeCase{"ByteIacIsDoubled", char(0xff), true, Bytes({Iac, Iac})}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
