/*
 * Queues blocks under a mutex and posts an applyQueued() call to this object's thread for each.
 * Blocks leave in the order they came, so a block is done once appliedCount_ reaches its ticket:
 * with two applied, ticket 3 still waits.
 */
#include "terminal/BlockHandoff.h"

BlockHandoff::BlockHandoff(Apply apply, QObject *parent) : QObject(parent), apply_(std::move(apply)) {}

void BlockHandoff::handOver(const QByteArray &block, std::stop_token stopping)
{
    std::unique_lock lock(mutex_);
    queue_.push_back(block);
    const uint64_t ticket = ++handedOver_;
    QMetaObject::invokeMethod(this, &BlockHandoff::applyQueued, Qt::QueuedConnection);
    applied_.wait(lock, stopping, [&] { return appliedCount_ >= ticket; });
}

void BlockHandoff::handOverLast(const QByteArray &block)
{
    const std::lock_guard lock(mutex_);
    queue_.push_back(block);
    ++handedOver_;
    QMetaObject::invokeMethod(this, &BlockHandoff::applyQueued, Qt::QueuedConnection);
}

void BlockHandoff::applyQueued()
{
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        const QByteArray block = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while the handler runs, so another block can be queued meanwhile; the loop then
        // takes it too.
        lock.unlock();
        apply_(block);
        lock.lock();
        ++appliedCount_;
        applied_.notify_all();
    }
}
