#pragma once

#include <cstdint>

// Byte values of the Telnet protocol (RFC 854) and the options we meet.
namespace telnet {

constexpr uint8_t Iac = 255;
constexpr uint8_t Dont = 254;
constexpr uint8_t Do = 253;
constexpr uint8_t Wont = 252;
constexpr uint8_t Will = 251;
constexpr uint8_t Sb = 250;
constexpr uint8_t Ga = 249;
constexpr uint8_t Nop = 241;
constexpr uint8_t Se = 240;
constexpr uint8_t Eor = 239;

constexpr uint8_t OptionEcho = 1;
constexpr uint8_t OptionSuppressGoAhead = 3;
constexpr uint8_t OptionTerminalType = 24;
constexpr uint8_t OptionEndOfRecord = 25;
constexpr uint8_t OptionWindowSize = 31;

// Subnegotiation commands of the terminal-type option (RFC 1091).
constexpr uint8_t TerminalTypeIs = 0;
constexpr uint8_t TerminalTypeSend = 1;

constexpr uint8_t Cr = 13;
constexpr uint8_t Lf = 10;
constexpr uint8_t Nul = 0;

}  // namespace telnet
