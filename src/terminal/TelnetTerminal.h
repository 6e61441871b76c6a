#pragma once

#include "net/Ipv4Address.h"
#include "net/TelnetClient.h"
#include "terminal/BlockHandoff.h"

#include <QString>
#include <QStringDecoder>

class ConfigPane;

// The configuration pane as a Telnet terminal: what the device sends is
// appended to the pane, what the user types is collected into TelnetLine and
// sent when Enter is pressed. Everything here runs on the GUI thread.
class TelnetTerminal {
public:
    explicit TelnetTerminal(ConfigPane &pane);

    // Closes an earlier connection (its data already received still reaches the
    // pane), then connects to port 23. Throws NetworkError when the connect
    // fails; on success TelnetLine is emptied.
    void Connect(Ipv4Address address);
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
    QString line_;
    // A character split between two blocks is decoded whole; new for each connection.
    QStringDecoder decoder_;
    BlockHandoff handoff_;
    // Declared last so it stops its receiving thread before the handoff goes.
    TelnetClient MyTelnet;
};
