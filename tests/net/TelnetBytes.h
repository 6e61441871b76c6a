#pragma once

#include "net/TelnetCodes.h"

#include <QByteArray>

#include <initializer_list>

// Builds wire bytes from Telnet codes and text: Bytes({telnet::Iac, telnet::Will, telnet::OptionEcho}).
inline QByteArray Bytes(std::initializer_list<uint8_t> codes)
{
    QByteArray bytes;
    for (const uint8_t code : codes)
        bytes.append(char(code));
    return bytes;
}
