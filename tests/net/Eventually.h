#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Waits until `condition` holds, at most `limit`; whether it came true.
// A bound against hanging, never a measure of speed.
inline bool Eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
