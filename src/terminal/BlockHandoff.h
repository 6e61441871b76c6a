#pragma once

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

// Carries data blocks from a client's receiving thread to the GUI thread and
// holds the receiving thread until the GUI thread has applied its block, so a
// flood from the device waits in the socket instead of in memory. The wait
// ends early when the receiving thread is asked to stop.
class BlockHandoff : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(const QByteArray &block)>;

    explicit BlockHandoff(Apply apply, QObject *parent = nullptr);

    // Receiving thread: queues the block for the GUI thread and waits until it
    // has been applied or `stopping` is requested.
    void handOver(const QByteArray &block, std::stop_token stopping);
    // Receiving thread: queues the block behind the others without waiting,
    // for the last one a thread hands over on its way out.
    void handOverLast(const QByteArray &block);
    // GUI thread: applies every queued block, in order. Also runs by itself
    // through the event loop; call it to apply at once what a stopped
    // connection left behind.
    void applyQueued();

private:
    const Apply apply_;
    std::mutex mutex_;
    std::condition_variable_any applied_;
    std::deque<QByteArray> queue_;
    uint64_t handedOver_ = 0;
    uint64_t appliedCount_ = 0;
};
