#include "terminal/TelnetTerminal.h"

#include "terminal/TypedLine.h"
#include "workspace/pane/ConfigPane.h"

#include <chrono>
#include <exception>
#include <thread>

namespace {

// After a sent line the device gets a second to answer before the user goes on.
constexpr std::chrono::milliseconds HoldAfterLine{1000};

}  // namespace

TelnetTerminal::TelnetTerminal(ConfigPane &pane)
    : pane_(pane),
      decoder_(QStringDecoder::Utf8),
      handoff_([this](const QByteArray &block) { Receive(block); }),
      MyTelnet([this](const QByteArray &block, std::stop_token stopping) { handoff_.handOver(block, stopping); })
{
}

void TelnetTerminal::Connect(Ipv4Address address)
{
    MyTelnet.disconnect();
    handoff_.applyQueued();
    MyTelnet.connectTo(address);
    decoder_ = QStringDecoder(QStringDecoder::Utf8);
    line_.clear();
}

void TelnetTerminal::Receive(const QByteArray &block)
{
    // Bells, backspaces and escape sequences go into the pane as they came.
    pane_.appendDeviceText(decoder_(block));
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
    std::this_thread::sleep_for(HoldAfterLine);
}

void TelnetTerminal::Close()
{
    MyTelnet.disconnect();
}
