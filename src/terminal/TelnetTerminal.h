#pragma once

#include "net/DeviceTextDecoder.h"
#include "net/Ipv4Address.h"
#include "net/TelnetClient.h"
#include "terminal/BlockHandoff.h"
#include "terminal/DeviceSession.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QString>

#include <atomic>
#include <chrono>

class ConfigPane;

// The configuration pane as a Telnet terminal: what the device sends is
// appended to the pane, what the user types is collected into TelnetLine and
// sent when Enter is pressed. Everything here runs on the GUI thread.
class TelnetTerminal : public DeviceSession {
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
    // The pane's typed-character handler: collects the line and sends it on Enter.
    void MyConfKeyPress(QChar typed) override;
    // Ends the connection, telling the device; also the close step at shutdown.
    void Close() override;
    // Close, with "The Telnet session to DEVICE was disconnected." in the pane.
    void Disconnect() override;

    // The characters typed since the last line was sent.
    const QString &TelnetLine() const { return line_; }

    QString kind() const override { return QStringLiteral("Telnet"); }
    bool isOpen() const override { return live_ && isConnected(); }
    // The device asked to echo (WILL ECHO) and was answered DO.
    bool deviceEchoes() const override { return MyTelnet.peerEchoes(); }
    const QString &pendingLine() const override { return line_; }

private:
    void Receive(const QByteArray &block);
    void collectTypedCharacter(QChar typed);
    void sendLine();
    void endConnection();
    void showUnfinishedCharacter();
    void deviceEnded();
    // Shows the end the device made (empty `failure`: closed in order) once.
    void sessionEnded(const QString &failure);

    ConfigPane &pane_;
    DeviceTextAppender output_;
    std::chrono::milliseconds holdAfterLine_ = DefaultHoldAfterLine;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    // Connected, and the session's end not yet shown.
    bool live_ = false;
    // Why the device's end came: 0 closed in order, else the system's error number.
    std::atomic<int> endError_{0};
    BlockHandoff handoff_;
    // Declared last so it stops its receiving thread before the handoff goes.
    TelnetClient MyTelnet;
};
