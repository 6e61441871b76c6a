#pragma once

#include <chrono>

// What a non-blocking connection waits for before it can go on: its socket
// (or another descriptor) turning readable or writable, or the moment its
// current step is given up.
struct SocketWait {
    using Clock = std::chrono::steady_clock;

    int fd = -1;
    bool read = false;
    bool write = false;
    Clock::time_point deadline = Clock::time_point::max();

    // Nothing to wait for: the connection can go on, or has ended.
    bool none() const { return fd < 0; }
};

// Waits on the calling thread, at most `limit` and never past the wait's
// deadline, until the descriptor is ready as the wait says, or `wakeFd`
// (when given) turns readable. The caller then lets the connection go on,
// whether or not it became ready.
void AwaitSocket(const SocketWait &wait, std::chrono::milliseconds limit, int wakeFd = -1);
