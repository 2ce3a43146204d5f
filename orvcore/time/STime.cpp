#include "orvcore/time/STime.h"

#include "orvcore/platform/PlatformTime.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace Orv {

STime STime::Now() {
    return STime(PlatformTime::NowMicroseconds());
}

STime STime::FromSeconds(float s) {
    const float us = std::trunc(s * 1000000.0f);
    // Keep the conversion defined for values beyond the 64-bit range (and NaN).
    if (std::isnan(us))
        return STime(0);
    if (us >= 9.2233720368547758e18f)
        return STime(std::numeric_limits<int64_t>::max());
    if (us <= -9.2233720368547758e18f)
        return STime(std::numeric_limits<int64_t>::min());
    return STime(static_cast<int64_t>(us));
}

STime STime::operator/(const STime& o) const {
    assert(o.m_microseconds != 0);
    if (o.m_microseconds == 0)
        return STime(0); // never done by callers; a defined result rather than a trap
    if (o.m_microseconds == -1)
        return -*this; // the one quotient that overflows wraps like the others
    return STime(m_microseconds / o.m_microseconds);
}

int STime::getYear() const {
    constexpr int64_t microsecondsPerYear = int64_t{365} * 86400 * 1000000;
    return 1970 + static_cast<int>(m_microseconds / microsecondsPerYear);
}

} // namespace Orv
