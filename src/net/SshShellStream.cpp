#include "net/SshShellStream.h"

#include <libssh2.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qsizetype ReadSize = 64 * 1024;

QString LastError(LIBSSH2_SESSION *session)
{
    char *message = nullptr;
    libssh2_session_last_error(session, &message, nullptr, 0);
    return QString::fromUtf8(message ? message : "");
}

}  // namespace

SshShellStream::SshShellStream(SocketHandle socket, SshSessionHandle session, SshChannelHandle channel,
                               Received received, Ended ended, QObject *parent)
    : QObject(parent),
      received_(std::move(received)),
      ended_(std::move(ended)),
      socket_(std::move(socket)),
      session_(std::move(session)),
      channel_(std::move(channel)),
      readable_(new QSocketNotifier(socket_.fd(), QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(socket_.fd(), QSocketNotifier::Write, this))
{
    // A device's error output is part of what it shows.
    libssh2_channel_handle_extended_data2(channel_.get(), LIBSSH2_CHANNEL_EXTENDED_DATA_MERGE);
    session_.setBlocking(false);
    writable_->setEnabled(false);
    connect(readable_, &QSocketNotifier::activated, this, &SshShellStream::pump);
    connect(writable_, &QSocketNotifier::activated, this, &SshShellStream::pump);
    // What came with the shell's start may already wait inside the library.
    schedulePump();
}

SshShellStream::~SshShellStream()
{
    shutDown();
}

void SshShellStream::send(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    outbox_ += bytes;
    schedulePump();
}

void SshShellStream::schedulePump()
{
    if (pumpScheduled_)
        return;
    pumpScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        pumpScheduled_ = false;
        pump();
    });
}

void SshShellStream::pump()
{
    if (!isOpen())
        return;
    flush();
    if (!isOpen())
        return;
    QByteArray batch;
    QElapsedTimer reading;
    reading.start();
    bool more = false;
    ssize_t result = 0;
    for (;;) {
        if (batch.size() >= batchBytes_ || reading.elapsed() >= BatchTime.count()) {
            more = true;
            break;
        }
        const qsizetype size = batch.size();
        batch.resize(size + ReadSize);
        result = libssh2_channel_read(channel_.get(), batch.data() + size, ReadSize);
        batch.truncate(size + std::max<ssize_t>(result, 0));
        if (result <= 0)
            break;
    }
    // The end of the stream or a broken session; a read that would wait is
    // neither, nor is one that found only the session's own traffic.
    const bool ended = !more && result != LIBSSH2_ERROR_EAGAIN
                       && (result < 0 || libssh2_channel_eof(channel_.get()) != 0);
    const QString failure = ended && result < 0 ? LastError(session_.get()) : QString();
    if (!batch.isEmpty()) {
        QElapsedTimer handing;
        handing.start();
        received_(batch);
        sizeNextBatch(batch.size(), handing.nsecsElapsed(), more);
    }
    if (ended) {
        end(failure);
        return;
    }
    if (more)
        schedulePump();
    watchDirections();
}

void SshShellStream::sizeNextBatch(qsizetype handedOver, qint64 nanoseconds, bool wasFull)
{
    // What the receiver does with a batch may cost far more than reading it
    // (a pane of short lines): the next one is as big as fits in BatchTime
    // at the pace just seen.
    const qint64 budget = std::chrono::nanoseconds(BatchTime).count();
    if (nanoseconds > budget)
        batchBytes_ = std::max(MinBatchBytes, static_cast<qsizetype>(handedOver * budget / nanoseconds));
    else if (wasFull && nanoseconds < budget / 2)
        batchBytes_ = std::min(MaxBatchBytes, batchBytes_ * 2);
}

void SshShellStream::flush()
{
    while (!outbox_.isEmpty()) {
        const ssize_t sent = libssh2_channel_write(channel_.get(), outbox_.constData(), outbox_.size());
        if (sent == LIBSSH2_ERROR_EAGAIN)
            return;
        if (sent < 0) {
            end(LastError(session_.get()));
            return;
        }
        outbox_.remove(0, sent);
    }
}

void SshShellStream::watchDirections()
{
    // Reading is always wanted; writing only while something waits to go
    // and the library is stuck on the socket, not on the device's window.
    const int directions = libssh2_session_block_directions(session_.get());
    writable_->setEnabled(!outbox_.isEmpty() && (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND));
}

void SshShellStream::end(const QString &failure)
{
    shutDown();
    ended_(failure);
}

void SshShellStream::shutDown()
{
    if (!isOpen())
        return;
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    outbox_.clear();
    // The goodbye is a few bytes; waiting for the socket to take them is
    // bounded, and the device's answer to the channel's close is not needed
    // beyond that.
    session_.setBlocking(true);
    session_.setWaitLimit(ShutdownWait);
    channel_.reset();
    session_.end();
    socket_.close();
}
