#pragma once

#include "net/Deadline.h"

#include <QtGlobal>

#include <chrono>

// An overall bound on reading what a peer sends in a loop of bounded reads
// whose count the peer decides (a talker that never shows a prompt, a flood):
// the loop ends once `time` has passed or `bytes` have been read, whichever
// comes first.
class ReadBudget {
public:
    ReadBudget(std::chrono::milliseconds time, qsizetype bytes) : deadline_(time), bytesLeft_(bytes) {}

    bool exhausted() const { return bytesLeft_ <= 0 || deadline_.passed(); }
    // What the next read may still wait.
    std::chrono::milliseconds timeLeft() const { return deadline_.left(); }
    // What the next read may still take.
    qsizetype bytesLeft() const { return bytesLeft_; }
    void spend(qsizetype bytes) { bytesLeft_ -= bytes; }

private:
    Deadline deadline_;
    qsizetype bytesLeft_;
};
