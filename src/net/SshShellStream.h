#pragma once

#include "net/SshSessionHandle.h"
#include "net/TcpConnection.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QSocketNotifier;

// A started SSH shell driven by the event loop of the thread that owns it:
// the session turns non-blocking, socket notifiers say when the channel can
// move, and no call ever waits for the device. What the device sends is
// handed over in batches as it arrives, all that has come at once; a flood
// is cut into batches that each take about BatchTime to read and about as
// long to hand over, and the next batch waits for a turn of the event loop,
// so other events keep running in between.
class SshShellStream : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const QByteArray &batch)>;
    // Why the stream ended by itself: empty when the device closed the
    // session in order, else what went wrong.
    using Ended = std::function<void(const QString &failure)>;

    // Bounds on one batch.
    static constexpr qsizetype MinBatchBytes = 4 * 1024;
    static constexpr qsizetype MaxBatchBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds BatchTime{20};
    // How long shutting down may wait for the device to take the goodbye.
    static constexpr std::chrono::milliseconds ShutdownWait{2000};

    // Takes over a session whose channel has its shell started. The handlers
    // run on the owner's thread from the event loop, never from a call made
    // on this object; they must not destroy it.
    SshShellStream(SocketHandle socket, SshSessionHandle session, SshChannelHandle channel, Received received,
                   Ended ended, QObject *parent = nullptr);
    ~SshShellStream() override;

    // Whether the session still runs: false once the device has ended it or
    // after shutDown.
    bool isOpen() const { return channel_ != nullptr; }
    // Queues bytes for the device; they go as soon as the channel takes them.
    void send(const QByteArray &bytes);
    // Ends the session now, telling the device, and frees it; what had not
    // been handed over is dropped. Harmless when already ended.
    void shutDown();

private:
    void pump();
    void schedulePump();
    void sizeNextBatch(qsizetype handedOver, qint64 nanoseconds, bool wasFull);
    void flush();
    void watchDirections();
    void end(const QString &failure);

    Received received_;
    Ended ended_;
    // Declared so that they go channel first, then session, then socket.
    SocketHandle socket_;
    SshSessionHandle session_;
    SshChannelHandle channel_;
    QSocketNotifier *readable_;
    QSocketNotifier *writable_;
    QByteArray outbox_;
    bool pumpScheduled_ = false;
    qsizetype batchBytes_ = 64 * 1024;
};
