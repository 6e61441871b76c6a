#pragma once

#include "net/SocketWait.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// Waits for a non-blocking connection from the event loop of the thread that
// owns it: socket notifiers for the descriptor and direction a SocketWait
// names, a timer for its deadline. Calls the handler once, on the first of
// them, and waits no more until told to watch again.
class SocketWaitNotifier : public QObject {
    Q_OBJECT
public:
    using Ready = std::function<void()>;

    explicit SocketWaitNotifier(Ready ready, QObject *parent = nullptr);
    ~SocketWaitNotifier() override;

    void watch(const SocketWait &wait);
    // Waits no more; call it before the watched descriptor is closed.
    void stop();

private:
    void fire();
    void dropNotifiers();

    Ready ready_;
    int fd_ = -1;
    QSocketNotifier *readable_ = nullptr;
    QSocketNotifier *writable_ = nullptr;
    QTimer deadline_;
    bool watching_ = false;
};
