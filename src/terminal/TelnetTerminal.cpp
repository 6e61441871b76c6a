#include "terminal/TelnetTerminal.h"

#include "net/NetworkError.h"
#include "terminal/TypedLine.h"
#include "workspace/pane/ConfigPane.h"

#include <exception>
#include <thread>

TelnetTerminal::TelnetTerminal(ConfigPane &pane)
    : pane_(pane),
      output_(pane),
      handoff_([this](const QByteArray &block) { Receive(block); }),
      MyTelnet([this](const QByteArray &block, std::stop_token stopping) { handoff_.handOver(block, stopping); },
               TelnetClient::DefaultConnectTimeout,
               // The end travels behind the last block as an empty one, which
               // no data ever is, so it is shown after everything received and
               // never after a later connection has begun.
               [this](int error) {
                   endError_ = error;
                   handoff_.handOverLast(QByteArray());
               })
{
}

void TelnetTerminal::Connect(Ipv4Address address, uint16_t port)
{
    endConnection();
    live_ = false;
    try {
        MyTelnet.connectTo(address, port);
    } catch (...) {
        stateChanged();
        throw;
    }
    line_.clear();
    live_ = true;
    stateChanged();
    // What the user types next is for the device.
    pane_.moveCaretToEnd();
    pane_.setFocus();
}

void TelnetTerminal::endConnection()
{
    MyTelnet.disconnect();
    handoff_.applyQueued();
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
    if (block.isEmpty()) {
        deviceEnded();
        return;
    }
    // Bells, backspaces and escape sequences go into the pane as they came.
    output_.append(decoder_.decode(block));
}

void TelnetTerminal::deviceEnded()
{
    const int error = endError_;
    sessionEnded(error == 0 ? QString() : QString::fromStdString(SystemErrorText(error)));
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
    if (!MyTelnet.isConnected())
        return;
    try {
        collectTypedCharacter(typed);
        // The typed character's line is at the end wherever the user had clicked.
        pane_.moveCaretToEnd();
    } catch (const std::exception &error) {
        // Typically the device dropped the connection under us; what it sent
        // before still shows, and then its end.
        MyTelnet.disconnect();
        handoff_.applyQueued();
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
            MyTelnet.sendCharacter(' ');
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
        MyTelnet.sendCharacter(byte);
    MyTelnet.sendCharacter('\r');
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
