#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

// The Telnet protocol of one connection (RFC 854, terminal type of RFC 1091),
// with no I/O of its own: received bytes go in, data blocks and the bytes to
// answer come out. The client that owns the socket decides when input has
// paused and takes the collected data then.
//
// We send no option request of our own; the peer's requests get fixed answers
// (echo and end-of-record accepted from the peer, terminal type "dumb" and
// echo offered by us, everything else refused), every other command is dropped.
class TelnetProtocol {
public:
    // A peer that streams without pause still reaches its reader in blocks of at most this size.
    static constexpr qsizetype MaxBlockSize = 64 * 1024;

    struct Received {
        // Blocks completed by this input (end-of-record, the start of a
        // subnegotiation, MaxBlockSize), in order; never empty blocks.
        std::vector<QByteArray> blocks;
        // Option answers to write back, in order.
        QByteArray answer;
    };

    Received receive(QByteArrayView bytes);
    // The data collected since the last block (may be empty); the owner takes
    // it whenever no more input is waiting.
    QByteArray takePendingData();
    // Whether the peer has sent any Telnet command on this connection.
    bool peerSentCommand() const { return peerSentCommand_; }
    // Whether the peer offered to echo what it receives (WILL ECHO) and we agreed.
    bool peerEchoes() const;

    // The bytes that put one typed character on the wire: carriage return is CR
    // alone once the peer has sent a Telnet command and CR LF before; a 255
    // data byte is doubled so the peer does not read it as a command.
    static QByteArray encodeCharacter(char character, bool peerSentCommand);

private:
    enum class State { Data, Command, Option, SubnegotiationOption, Subnegotiation, SubnegotiationCommand };
    enum class Agreement : uint8_t { Unanswered, Enabled, Disabled };

    void takeData(uint8_t byte, Received &received);
    void takeCommand(uint8_t byte, Received &received);
    void takeSubnegotiationByte(uint8_t byte);
    void endSubnegotiation(Received &received);
    void answerOption(uint8_t verb, uint8_t option, QByteArray &answer);
    void endBlock(Received &received);

    State state_ = State::Data;
    uint8_t verb_ = 0;
    QByteArray pending_;
    // A NUL right after a CR is the padding of a bare CR, not data.
    bool lastDataWasCr_ = false;
    bool peerSentCommand_ = false;
    uint8_t subnegotiationOption_ = 0;
    // Only the first byte of a subnegotiation matters to us; the rest is counted, not kept.
    uint8_t subnegotiationFirstByte_ = 0;
    bool subnegotiationHasByte_ = false;
    // What we last agreed per option for the peer's side (WILL/WONT) and ours (DO/DONT).
    std::array<Agreement, 256> peerSide_{};
    std::array<Agreement, 256> ourSide_{};
};
