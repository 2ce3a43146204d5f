#pragma once

#include <atomic>

namespace Qvk {

// A peak amplitude (1.0 = full scale) shared without a lock: the audio thread only raises it, the meter on
// the user-interface thread takes it with exchange(0) once per frame.
using PeakLevel = std::atomic<float>;

// Raises `level` to `value` unless it already holds more; a concurrent take between the load and the
// exchange makes the loop try again against the new value. Audio thread.
inline void RaisePeakLevel(PeakLevel& level, float value) {
    float current = level.load(std::memory_order_relaxed);
    while (value > current && !level.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

} // namespace Qvk
