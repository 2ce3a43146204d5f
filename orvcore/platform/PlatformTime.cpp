#include "orvcore/platform/PlatformTime.h"

#include <time.h>

namespace Orv {

int64_t PlatformTime::NowMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Same value as the 100-nanosecond count divided by 10: whole microseconds, truncated.
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool PlatformTime::LocalTime(int64_t seconds, std::tm& out) {
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

} // namespace Orv
