/*
 * Separates a Telnet byte stream into data blocks and commands, and composes the answers to option
 * negotiation without doing any I/O itself. receive() runs each byte through a state machine: data
 * gathers in pending_ until a mark, a subnegotiation or the size limit closes the block, while
 * answers collect in the returned Received. What remains in pending_ stays there until the caller
 * fetches it with takePendingData(). Agreements are kept separately for the peer's side and ours,
 * so each direction of an option is settled on its own.
 */
#include "net/TelnetProtocol.h"

#include "net/TelnetCodes.h"

using namespace telnet;

namespace {

const QByteArray TerminalTypeName = QByteArrayLiteral("dumb");

bool PeerMayEnable(uint8_t option)
{
    return option == OptionEcho || option == OptionEndOfRecord;
}

bool WeEnable(uint8_t option)
{
    return option == OptionTerminalType || option == OptionEcho;
}

void AppendCommand(QByteArray &out, uint8_t verb, uint8_t option)
{
    out.append(char(Iac)).append(char(verb)).append(char(option));
}

}  // namespace

TelnetProtocol::Received TelnetProtocol::receive(QByteArrayView bytes)
{
    Received received;
    for (const char signedByte : bytes) {
        const auto byte = static_cast<uint8_t>(signedByte);
        // The state outlives the call, so a command may be split between reads: 255 at the end of
        // one and 251, 1 at the start of the next still form one request.
        switch (state_) {
        case State::Data:
            if (byte == Iac)
                state_ = State::Command;
            else
                takeData(byte, received);
            break;
        case State::Command:
            takeCommand(byte, received);
            break;
        case State::Option:
            answerOption(verb_, byte, received.answer);
            state_ = State::Data;
            break;
        case State::SubnegotiationOption:
            subnegotiationOption_ = byte;
            subnegotiationHasByte_ = false;
            state_ = State::Subnegotiation;
            break;
        case State::Subnegotiation:
            if (byte == Iac)
                state_ = State::SubnegotiationCommand;
            else
                takeSubnegotiationByte(byte);
            break;
        case State::SubnegotiationCommand:
            // A doubled 255 stands for one byte of that value inside the subnegotiation, so it
            // does not end it.
            if (byte == Iac) {
                takeSubnegotiationByte(byte);
                state_ = State::Subnegotiation;
            } else if (byte == Se) {
                endSubnegotiation(received);
                state_ = State::Data;
            } else {
                // A command inside a subnegotiation ends it unanswered; the command counts on its own.
                takeCommand(byte, received);
            }
            break;
        }
    }
    return received;
}

bool TelnetProtocol::peerEchoes() const
{
    return peerSide_[OptionEcho] == Agreement::Enabled;
}

void TelnetProtocol::takeData(uint8_t byte, Received &received)
{
    // A carriage return followed by NUL yields just the carriage return: 13, 0 becomes 13. Since
    // the flag is a member, this holds across reads, and because the NUL clears it, a second NUL
    // is kept as data.
    const bool padding = lastDataWasCr_ && byte == Nul;
    lastDataWasCr_ = byte == Cr;
    if (padding)
        return;
    pending_.append(char(byte));
    if (pending_.size() >= MaxBlockSize)
        endBlock(received);
}

void TelnetProtocol::takeCommand(uint8_t byte, Received &received)
{
    state_ = State::Data;
    // An escaped 255 is plain data, so it is handled before peerSentCommand_ is set and does not
    // count as a command.
    if (byte == Iac) {
        takeData(byte, received);
        return;
    }
    peerSentCommand_ = true;
    switch (byte) {
    case Will:
    case Wont:
    case Do:
    case Dont:
        verb_ = byte;
        state_ = State::Option;
        break;
    case Sb:
        // Data received before the subnegotiation is closed off as a block of its own.
        endBlock(received);
        state_ = State::SubnegotiationOption;
        break;
    case Eor:
        endBlock(received);
        break;
    default:
        break;  // go-ahead, no-operation and the rest mean nothing to a line terminal
    }
}

void TelnetProtocol::takeSubnegotiationByte(uint8_t byte)
{
    // Later bytes are dropped, since endSubnegotiation() decides by the first one alone.
    if (subnegotiationHasByte_)
        return;
    subnegotiationFirstByte_ = byte;
    subnegotiationHasByte_ = true;
}

void TelnetProtocol::endSubnegotiation(Received &received)
{
    // Only a request to send the terminal type gets an answer: 255 250 24 0, the name, then 255
    // 240.
    if (subnegotiationOption_ != OptionTerminalType || !subnegotiationHasByte_
        || subnegotiationFirstByte_ != TerminalTypeSend)
        return;
    QByteArray &out = received.answer;
    out.append(char(Iac)).append(char(Sb)).append(char(OptionTerminalType)).append(char(TerminalTypeIs));
    out.append(TerminalTypeName);
    out.append(char(Iac)).append(char(Se));
}

void TelnetProtocol::answerOption(uint8_t verb, uint8_t option, QByteArray &answer)
{
    const bool asksEnabled = verb == Will || verb == Do;
    const bool aboutPeer = verb == Will || verb == Wont;
    Agreement &agreed = aboutPeer ? peerSide_[option] : ourSide_[option];
    // A request for the state already agreed is not answered (RFC 854), or two
    // peers that acknowledge every request would answer each other for ever.
    if (agreed == (asksEnabled ? Agreement::Enabled : Agreement::Disabled))
        return;
    // A request to disable is never refused, only acknowledged. For example, a first 255 251 1
    // (the peer will echo) is accepted with 255 253 1 and recorded as Enabled, so repeating it
    // draws no answer; a later 255 252 1 is answered with 255 254 1.
    const bool accept = asksEnabled && (aboutPeer ? PeerMayEnable(option) : WeEnable(option));
    agreed = accept ? Agreement::Enabled : Agreement::Disabled;
    if (aboutPeer)
        AppendCommand(answer, accept ? Do : Dont, option);
    else
        AppendCommand(answer, accept ? Will : Wont, option);
}

void TelnetProtocol::endBlock(Received &received)
{
    if (!pending_.isEmpty())
        received.blocks.push_back(takePendingData());
}

QByteArray TelnetProtocol::takePendingData()
{
    QByteArray data;
    // The swap leaves pending_ empty, so the same bytes cannot be delivered twice.
    data.swap(pending_);
    return data;
}

QByteArray TelnetProtocol::encodeCharacter(char character, bool peerSentCommand)
{
    const auto byte = static_cast<uint8_t>(character);
    if (byte == Cr)
        return peerSentCommand ? QByteArray(1, char(Cr)) : QByteArrayLiteral("\r\n");
    // 255 introduces commands, so as data it is sent twice.
    if (byte == Iac)
        return QByteArray(2, char(Iac));
    return QByteArray(1, character);
}
