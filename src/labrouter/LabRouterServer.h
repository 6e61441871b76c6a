#pragma once

#include "labrouter/RouterSession.h"

#include <cstdint>
#include <atomic>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

// The lab router on 127.0.0.1:`port`, loopback only since its password is in
// the manual: each connection is a RouterSession on a thread of its own, all
// sharing one configuration. Stops, closing every session, when it goes.
class LabRouterServer {
public:
    // Listens at once; throws std::runtime_error with the reason when it cannot.
    explicit LabRouterServer(uint16_t port);
    ~LabRouterServer();
    LabRouterServer(const LabRouterServer &) = delete;
    LabRouterServer &operator=(const LabRouterServer &) = delete;

    SharedConfiguration &configuration() { return shared_; }

private:
    void accept(std::stop_token stopping);

    SharedConfiguration shared_;
    int listener_ = -1;
    struct Session {
        std::shared_ptr<std::atomic<bool>> ended;
        std::jthread thread;
    };
    // The acceptor's alone while it runs.
    std::list<Session> sessions_;
    // Last: stopped and joined first.
    std::jthread acceptor_;
};
