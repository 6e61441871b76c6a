/*
 * Carries bytes between a connected socket and the Telnet protocol object, driven by two socket
 * notifiers. Received bytes go through protocol_, whose answers join the outbox and whose blocks
 * go to the received_ handler. Outgoing bytes pass through outbox_, so what the socket refuses
 * stays queued in order. The recv and send calls rely on a non-blocking socket; on a blocking one
 * they would stall the event loop.
 */
#include "net/TelnetStream.h"

#include "net/NetworkError.h"

#include <QSocketNotifier>

#include <sys/socket.h>

#include <array>
#include <cerrno>

// socket_ is declared before the notifiers, so it already holds the descriptor when they are built
// from it.
TelnetStream::TelnetStream(SocketHandle socket, Received received, Ended ended, QObject *parent)
    : QObject(parent),
      received_(std::move(received)),
      ended_(std::move(ended)),
      socket_(std::move(socket)),
      readable_(new QSocketNotifier(socket_.fd(), QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(socket_.fd(), QSocketNotifier::Write, this))
{
    // A socket with room counts as writable, so an enabled notifier with an empty outbox would
    // keep waking the event loop.
    writable_->setEnabled(false);
    connect(readable_, &QSocketNotifier::activated, this, [this] { readAvailable(TurnBytes); });
    connect(writable_, &QSocketNotifier::activated, this, &TelnetStream::flush);
}

TelnetStream::~TelnetStream()
{
    shutDown();
}

void TelnetStream::readAvailable(qsizetype budget)
{
    std::array<char, 16 * 1024> buffer;
    // The budget is checked before a read, not within it: with 1 byte left, a read may still bring
    // 16384.
    while (isOpen() && budget > 0) {
        const ssize_t count = ::recv(socket_.fd(), buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing more waits: a block cut short by the end of what came is whole for now.
            if (const QByteArray block = protocol_.takePendingData(); !block.isEmpty())
                received_(block);
            return;
        }
        if (count <= 0) {
            end(count < 0 ? errno : 0);
            return;
        }
        budget -= count;
        TelnetProtocol::Received arrived = protocol_.receive(QByteArrayView(buffer.data(), count));
        if (!arrived.answer.isEmpty())
            write(arrived.answer);
        for (const QByteArray &block : arrived.blocks)
            received_(block);
    }
}

void TelnetStream::sendCharacter(char character)
{
    if (!isOpen())
        throw NetworkError(SystemErrorText(ENOTCONN));
    write(TelnetProtocol::encodeCharacter(character, protocol_.peerSentCommand()));
    // flush only records a failure, so it is raised here; ended_ is not called on this path.
    if (writeError_ != 0) {
        const int error = writeError_;
        shutDown();
        throw NetworkError(SystemErrorText(error));
    }
}

void TelnetStream::write(const QByteArray &bytes)
{
    outbox_ += bytes;
    flush();
}

void TelnetStream::flush()
{
    while (!outbox_.isEmpty() && writeError_ == 0) {
        const ssize_t count = ::send(socket_.fd(), outbox_.constData(), outbox_.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (count < 0) {
            // The next read sees the broken connection.
            writeError_ = errno;
            outbox_.clear();
            break;
        }
        outbox_.remove(0, count);
    }
    writable_->setEnabled(!outbox_.isEmpty());
}

void TelnetStream::close()
{
    if (!isOpen())
        return;
    closing_ = true;
    // Meeting the peer's end in here leads to end, where closing_ keeps ended_ from being called.
    readAvailable(TurnBytes);
    if (const QByteArray block = protocol_.takePendingData(); !block.isEmpty())
        received_(block);
    shutDown();
    closing_ = false;
}

void TelnetStream::end(int error)
{
    if (const QByteArray block = protocol_.takePendingData(); !block.isEmpty())
        received_(block);
    shutDown();
    // The owner's own close is no end the device made.
    if (!closing_)
        ended_(error);
}

void TelnetStream::shutDown()
{
    if (!isOpen())
        return;
    // The notifiers are switched off before the descriptor closes, since its number may be reused
    // by another socket.
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    outbox_.clear();
    ::shutdown(socket_.fd(), SHUT_RDWR);
    socket_.close();
}
