#pragma once

// Waiting for a positive signal in tests, never for a fixed time.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace TestSupport {

// How many times longer than the bound a test names any wait may take: QVK_TEST_TIME_FACTOR (a number of
// 1 or more), by default 4, enough for a two-core machine whose other core is busy under the sanitizers.
// Every bounded wait of the fixtures goes through it; a wait that is met returns at once, so a large factor
// costs time only where a test fails.
inline double TimeFactor() {
    static const double factor = [] {
        const char* text = std::getenv("QVK_TEST_TIME_FACTOR");
        char* end = nullptr;
        const double value = text != nullptr ? std::strtod(text, &end) : 0.0;
        return text != nullptr && end != text && *end == '\0' && value >= 1.0 && value <= 1000.0 ? value : 4.0;
    }();
    return factor;
}

// `seconds` of a quiet machine as the bound of a wait here.
inline double Scaled(double seconds) {
    return seconds * TimeFactor();
}

// A deadline `seconds` (scaled) from now.
inline std::chrono::steady_clock::time_point DeadlineIn(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(Scaled(seconds)));
}

// Polls `done` every 10 ms until it holds or `seconds` (scaled) pass; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = DeadlineIn(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Polls `done` without pause (yielding the processor) until it holds or `seconds` (scaled) pass; whether it held.
// For another thread's progress, where every step between two polls should be seen.
inline bool YieldUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = DeadlineIn(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace TestSupport
