#pragma once

#include <algorithm>
#include <chrono>

// The moment by which a wait made of several bounded calls must be over, so
// a peer that answers just in time for each call cannot stretch the whole.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds fromNow) : at_(std::chrono::steady_clock::now() + fromNow) {}

    // What the next call may still wait; zero once the moment has passed.
    std::chrono::milliseconds left() const
    {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
        return std::max(rest, std::chrono::milliseconds::zero());
    }
    bool passed() const { return left() == std::chrono::milliseconds::zero(); }

private:
    std::chrono::steady_clock::time_point at_;
};
