#pragma once

// Waiting for a positive signal in tests, never for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Polls `done` every 10 ms until it holds or `seconds` pass; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace TestSupport
