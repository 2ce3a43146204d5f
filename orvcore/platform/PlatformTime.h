#pragma once

#include <cstdint>
#include <ctime>

namespace Orv {

// Clock and calendar access of the platform layer.
class PlatformTime {
public:
    PlatformTime() = delete;

    // Wall-clock time in microseconds since 1970-01-01 00:00 UTC (truncated).
    static int64_t NowMicroseconds();
    // Broken-down local time of `seconds` since 1970 (localtime_r). False when it cannot be represented.
    static bool LocalTime(int64_t seconds, std::tm& out);
};

} // namespace Orv
