/*
 * Turns a SocketWait into one call of the handler from the event loop. watch arms two socket
 * notifiers and a timer, and whichever goes off first reaches fire, which disarms them all before
 * it calls ready_. The notifiers are kept between waits on the same descriptor and only switched
 * on and off.
 */
#include "net/SocketWaitNotifier.h"

#include <QSocketNotifier>

#include <algorithm>
#include <climits>

SocketWaitNotifier::SocketWaitNotifier(Ready ready, QObject *parent) : QObject(parent), ready_(std::move(ready))
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &SocketWaitNotifier::fire);
}

SocketWaitNotifier::~SocketWaitNotifier() = default;

void SocketWaitNotifier::watch(const SocketWait &wait)
{
    stop();
    if (wait.none())
        return;
    if (wait.fd != fd_) {
        dropNotifiers();
        fd_ = wait.fd;
        readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        writable_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(readable_, &QSocketNotifier::activated, this, &SocketWaitNotifier::fire);
        connect(writable_, &QSocketNotifier::activated, this, &SocketWaitNotifier::fire);
    }
    readable_->setEnabled(wait.read);
    writable_->setEnabled(wait.write);
    if (wait.deadline != SocketWait::Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wait.deadline - SocketWait::Clock::now());
        // A deadline already past gives 0, so the timer goes off on the next turn of the event
        // loop rather than inside watch.
        deadline_.start(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX)));
    }
    watching_ = true;
}

void SocketWaitNotifier::stop()
{
    watching_ = false;
    deadline_.stop();
    if (readable_)
        readable_->setEnabled(false);
    if (writable_)
        writable_->setEnabled(false);
}

void SocketWaitNotifier::fire()
{
    if (!watching_)
        return;
    // Stopping comes first because the handler may call watch again; stopped afterwards, that new
    // wait would be lost.
    stop();
    ready_();
}

void SocketWaitNotifier::dropNotifiers()
{
    // The handler may be running from one of them: they go once it has returned.
    for (QSocketNotifier *notifier : {readable_, writable_}) {
        if (notifier)
            notifier->deleteLater();
    }
    readable_ = writable_ = nullptr;
    fd_ = -1;
}
