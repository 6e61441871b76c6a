#pragma once

#include "net/TcpConnection.h"
#include "net/TelnetProtocol.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

// A connected Telnet session driven by the event loop of the thread that
// owns it: socket notifiers say when the device has sent something or the
// socket takes more, and no call ever waits for the device. The option
// negotiation is answered as it comes; data blocks are handed over in order,
// a block cut short by the end of what has arrived once nothing more waits.
// A flood is read a bounded amount per turn of the event loop, so it waits
// in the socket while other events run.
class TelnetStream : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const QByteArray &block)>;
    // The device ended the session: 0 when it closed it in order, else the
    // system's error number.
    using Ended = std::function<void(int error)>;

    // What one turn of the event loop reads at most.
    static constexpr qsizetype TurnBytes = 256 * 1024;

    // Takes over a connected socket. The handlers run from the event loop,
    // and from close for what had arrived before it; they must not destroy
    // the stream.
    TelnetStream(SocketHandle socket, Received received, Ended ended, QObject *parent = nullptr);
    ~TelnetStream() override;

    bool isOpen() const { return socket_.isOpen(); }
    // The device echoes what it receives, as agreed so far.
    bool peerEchoes() const { return protocol_.peerEchoes(); }
    // Sends one typed character (a carriage return as
    // TelnetProtocol::encodeCharacter says); what the socket does not take
    // at once goes when it can. Throws NetworkError, and closes, when the
    // session is not open or the socket fails.
    void sendCharacter(char character);
    // Hands over what had arrived already, then ends the session in order,
    // so the device sees its end. Harmless when closed.
    void close();

private:
    void readAvailable(qsizetype budget);
    void write(const QByteArray &bytes);
    void flush();
    void end(int error);
    void shutDown();

    Received received_;
    Ended ended_;
    TelnetProtocol protocol_;
    SocketHandle socket_;
    QSocketNotifier *readable_;
    QSocketNotifier *writable_;
    QByteArray outbox_;
    // A write failed; the read that follows sees the broken connection.
    int writeError_ = 0;
    bool closing_ = false;
};
