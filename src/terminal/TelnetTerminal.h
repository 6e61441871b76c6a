#pragma once

#include "net/DeviceTextDecoder.h"
#include "net/Ipv4Address.h"
#include "net/TelnetClient.h"
#include "terminal/BlockHandoff.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QString>

#include <chrono>

class ConfigPane;

// The configuration pane as a Telnet terminal: what the device sends is
// appended to the pane, what the user types is collected into TelnetLine and
// sent when Enter is pressed. Everything here runs on the GUI thread.
class TelnetTerminal {
public:
    // After a sent line the device gets a second to answer before the user goes on.
    static constexpr std::chrono::milliseconds DefaultHoldAfterLine{1000};

    explicit TelnetTerminal(ConfigPane &pane);
    // The program keeps the default; tests shorten it.
    void setHoldAfterLine(std::chrono::milliseconds hold) { holdAfterLine_ = hold; }

    // Closes an earlier connection (its data already received still reaches the
    // pane), then connects to `port`. Throws NetworkError when the connect
    // fails; on success TelnetLine is emptied.
    void Connect(Ipv4Address address, uint16_t port = TelnetClient::DefaultPort);
    bool isConnected() const { return MyTelnet.isConnected(); }
    // The pane's typed-character handler; runs before the pane inserts the character.
    void MyConfKeyPress(QChar typed);
    // The close step at shutdown: ends the connection, telling the device.
    void Close();

    // The characters typed since the last line was sent.
    const QString &TelnetLine() const { return line_; }

private:
    void Receive(const QByteArray &block);
    void collectTypedCharacter(QChar typed);
    void sendLine();

    ConfigPane &pane_;
    DeviceTextAppender output_;
    std::chrono::milliseconds holdAfterLine_ = DefaultHoldAfterLine;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    BlockHandoff handoff_;
    // Declared last so it stops its receiving thread before the handoff goes.
    TelnetClient MyTelnet;
};
