#include "terminal/TelnetTerminal.h"

#include "net/NetworkError.h"
#include "terminal/TypedLine.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

#include <exception>
#include <thread>

TelnetTerminal::TelnetTerminal(ConfigPane &pane) : pane_(pane), output_(pane), waiter_([this] { stepReady(); }) {}

TelnetTerminal::~TelnetTerminal()
{
    waiter_.stop();
}

void TelnetTerminal::Connect(const TypedTarget &target)
{
    CancelConnect();
    earlierClosed_ = false;
    hostName_ = target.hostName;
    connect_ = std::make_unique<TcpConnect>(target, TelnetDefaultPort, TcpConnect::Limits{TargetLookupLimit, ConnectLimit});
    drive();
}

void TelnetTerminal::stepReady()
{
    if (!connect_)
        return;
    if (!connect_->expireIfDue())
        connect_->advance();
    drive();
}

void TelnetTerminal::drive()
{
    // The earlier connection ends when the new one starts to be made.
    if (!earlierClosed_ && connect_->target()) {
        earlierClosed_ = true;
        endConnection();
        live_ = false;
    }
    switch (connect_->stage()) {
    case TcpConnect::Stage::Failed:
        connectFailed();
        return;
    case TcpConnect::Stage::Connected:
        connected();
        return;
    case TcpConnect::Stage::LookingUp:
    case TcpConnect::Stage::Connecting:
        waiter_.watch(connect_->wait());
        return;
    }
}

void TelnetTerminal::connected()
{
    SocketHandle socket = connect_->takeSocket();
    connect_.reset();
    stream_ = std::make_unique<TelnetStream>(
        std::move(socket), [this](const QByteArray &block) { Receive(block); },
        [this](int error) { sessionEnded(error == 0 ? QString() : QString::fromStdString(SystemErrorText(error))); });
    line_.clear();
    live_ = true;
    endConnect(true);
    // What the user types next is for the device.
    pane_.moveCaretToEnd();
    pane_.setFocus();
}

void TelnetTerminal::connectFailed()
{
    const bool targetRefused = connect_->failure() == TcpConnect::Failure::Target;
    const QString text = connect_->failureText();
    connect_.reset();
    if (targetRefused)
        ShowMessage(TargetRefusalMessage(QStringLiteral("Input ip error or null!"), hostName_, text));
    else
        ShowErrorMessage(text);
    endConnect(false);
}

void TelnetTerminal::endConnect(bool connected)
{
    stateChanged();
    if (connectEnded_)
        connectEnded_(connected);
}

void TelnetTerminal::CancelConnect()
{
    if (!connect_)
        return;
    waiter_.stop();
    connect_.reset();
    endConnect(false);
}

void TelnetTerminal::endConnection()
{
    if (stream_)
        stream_->close();
    showUnfinishedCharacter();
}

void TelnetTerminal::showUnfinishedCharacter()
{
    // The ended connection's last, unfinished character still shows; the next starts afresh.
    if (const QString rest = decoder_.finish(); !rest.isEmpty())
        output_.append(rest);
}

void TelnetTerminal::Receive(const QByteArray &block)
{
    // Bells, backspaces and escape sequences go into the pane as they came.
    output_.append(decoder_.decode(block));
}

void TelnetTerminal::sessionEnded(const QString &failure)
{
    if (!live_)
        return;
    live_ = false;
    showUnfinishedCharacter();
    AppendSessionLine(pane_, output_,
                      failure.isEmpty() ? QStringLiteral("The device closed the Telnet session.")
                                        : QStringLiteral("The Telnet session broke off: %1").arg(failure));
    stateChanged();
}

void TelnetTerminal::MyConfKeyPress(QChar typed)
{
    if (!isConnected())
        return;
    try {
        collectTypedCharacter(typed);
        // The typed character's line is at the end wherever the user had clicked.
        pane_.moveCaretToEnd();
    } catch (const std::exception &error) {
        // Typically the device dropped the connection under us; what it sent
        // before still shows, and then its end.
        stream_->close();
        sessionEnded(QString::fromLocal8Bit(error.what()));
    }
}

void TelnetTerminal::collectTypedCharacter(QChar typed)
{
    switch (typed.unicode()) {
    case TypedKey::Enter:
        if (!line_.isEmpty())
            sendLine();
        break;
    case TypedKey::Backspace:
        DropLastCharacter(line_);
        break;
    case TypedKey::Space:
        // On an empty line a space goes at once: it turns the page of a paging device.
        if (line_.isEmpty())
            stream_->sendCharacter(' ');
        else
            line_.append(typed);
        break;
    default:
        line_.append(typed);
        break;
    }
}

void TelnetTerminal::sendLine()
{
    // Characters beyond ASCII go out as their UTF-8 bytes, one by one.
    for (const char byte : line_.toUtf8())
        stream_->sendCharacter(byte);
    stream_->sendCharacter('\r');
    line_.clear();
    // The GUI thread is held on purpose: blocks arriving meanwhile are applied afterwards.
    std::this_thread::sleep_for(holdAfterLine_);
}

void TelnetTerminal::Close()
{
    endConnection();
    if (live_) {
        live_ = false;
        stateChanged();
    }
}

void TelnetTerminal::Disconnect()
{
    if (!isOpen())
        return;
    Close();
    AppendSessionLine(pane_, output_, QStringLiteral("The Telnet session to %1 was disconnected.").arg(deviceName()));
}
