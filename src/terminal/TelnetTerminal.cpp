#include "terminal/TelnetTerminal.h"

#include "terminal/TypedLine.h"
#include "workspace/pane/ConfigPane.h"

#include <exception>
#include <thread>

TelnetTerminal::TelnetTerminal(ConfigPane &pane)
    : pane_(pane),
      output_(pane),
      handoff_([this](const QByteArray &block) { Receive(block); }),
      MyTelnet([this](const QByteArray &block, std::stop_token stopping) { handoff_.handOver(block, stopping); })
{
}

void TelnetTerminal::Connect(Ipv4Address address, uint16_t port)
{
    MyTelnet.disconnect();
    handoff_.applyQueued();
    // The ended connection's last, unfinished character still shows; the next starts afresh.
    if (const QString rest = decoder_.finish(); !rest.isEmpty())
        output_.append(rest);
    MyTelnet.connectTo(address, port);
    line_.clear();
}

void TelnetTerminal::Receive(const QByteArray &block)
{
    // Bells, backspaces and escape sequences go into the pane as they came.
    output_.append(decoder_.decode(block));
}

void TelnetTerminal::MyConfKeyPress(QChar typed)
{
    if (!MyTelnet.isConnected())
        return;
    try {
        collectTypedCharacter(typed);
        // The typed character lands at the end wherever the user had clicked.
        pane_.moveCaretToEnd();
    } catch (const std::exception &) {
        // Typically the device dropped the connection under us: end it quietly.
        MyTelnet.disconnect();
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
    MyTelnet.disconnect();
}
