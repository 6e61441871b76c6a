#pragma once

#include "net/DeviceTarget.h"
#include "net/DeviceTextDecoder.h"
#include "net/SocketWaitNotifier.h"
#include "net/TcpConnect.h"
#include "net/TelnetStream.h"
#include "terminal/DeviceSession.h"
#include "workspace/pane/DeviceTextAppender.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class ConfigPane;

// The configuration pane as a Telnet terminal: what the device sends is
// appended to the pane, what the user types is collected into TelnetLine and
// sent when Enter is pressed. Everything here runs on the GUI thread and
// nothing waits there for the device: the connect (name lookup included) is
// driven by socket notifiers and a timer, the session by TelnetStream.
class TelnetTerminal : public DeviceSession {
public:
    // After a sent line the device gets a second to answer before the user goes on.
    static constexpr std::chrono::milliseconds DefaultHoldAfterLine{1000};
    static constexpr std::chrono::milliseconds ConnectLimit{10'000};
    // A connect that Connect started has ended: whether the session is open.
    using ConnectEnded = std::function<void(bool connected)>;

    explicit TelnetTerminal(ConfigPane &pane);
    ~TelnetTerminal();
    // The program keeps the default; tests shorten it.
    void setHoldAfterLine(std::chrono::milliseconds hold) { holdAfterLine_ = hold; }
    void onConnectEnded(ConnectEnded handler) { connectEnded_ = std::move(handler); }

    // Starts connecting to `target` (port 23 unless it names one) and
    // returns at once. Once the target is known, an earlier connection is
    // closed (its data already received still reaches the pane); a name
    // that does not resolve shows "Input ip error or null!" with why, a
    // failed connect the system's description through the application's
    // error display. On success TelnetLine is emptied.
    void Connect(const TypedTarget &target);
    // A connect is under way.
    bool isConnecting() const { return connect_ != nullptr; }
    // Stops a connect under way, without a message; harmless when none is.
    void CancelConnect();
    bool isConnected() const { return stream_ && stream_->isOpen(); }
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
    bool deviceEchoes() const override { return stream_ && stream_->peerEchoes(); }
    const QString &pendingLine() const override { return line_; }

private:
    void stepReady();
    void drive();
    void connected();
    void connectFailed();
    void endConnect(bool connected);
    void Receive(const QByteArray &block);
    void collectTypedCharacter(QChar typed);
    void sendLine();
    void endConnection();
    void showUnfinishedCharacter();
    // Shows the end the device made (empty `failure`: closed in order) once.
    void sessionEnded(const QString &failure);

    ConfigPane &pane_;
    DeviceTextAppender output_;
    std::chrono::milliseconds holdAfterLine_ = DefaultHoldAfterLine;
    ConnectEnded connectEnded_;
    QString line_;
    // New for each connection.
    DeviceTextDecoder decoder_;
    // Connected, and the session's end not yet shown.
    bool live_ = false;
    // The connect under way; the earlier connection is closed once its target is known.
    std::unique_ptr<TcpConnect> connect_;
    bool earlierClosed_ = false;
    QByteArray hostName_;
    // Declared after the connect, so it stops watching before the connect's descriptors close.
    SocketWaitNotifier waiter_;
    // Declared last: its handlers use the members above.
    std::unique_ptr<TelnetStream> stream_;
};
