/*
 * Turns MT19937 draws into uniform, normal and 0..999 values with fixed arithmetic, so one seed
 * gives one sequence; the spare that normal keeps makes results depend on how calls interleave.
 */
#include "app/welcome/WelcomeRandom.h"

#include <cmath>

namespace Qvk {

WelcomeRandom::WelcomeRandom() : m_engine(std::random_device()()) {}

WelcomeRandom::WelcomeRandom(uint32_t seed) : m_engine(seed) {}

double WelcomeRandom::uniform() {
    // 27 high bits of the first draw and 26 of the second make one 53-bit fraction.
    const uint64_t high = m_engine() >> 5;
    const uint64_t low = m_engine() >> 6;
    // The high part is shifted up 26 bits to make room for the low part; the 53-bit sum over 2^53
    // stays below 1.
    return static_cast<double>(high * 67108864u + low) * (1.0 / 9007199254740992.0);
}

double WelcomeRandom::normal() {
    if (m_has_spare) {
        m_has_spare = false;
        return m_spare;
    }
    double x = 0.0;
    double y = 0.0;
    double r = 0.0;
    do {
        x = 2.0 * uniform() - 1.0;
        y = 2.0 * uniform() - 1.0;
        r = x * x + y * y;
    } while (r >= 1.0 || r == 0.0);
    const double scale = std::sqrt(-2.0 * std::log(r) / r);
    m_spare = y * scale;
    m_has_spare = true;
    return x * scale;
}

int WelcomeRandom::thousandth() {
    return static_cast<int>(uniform() * 1000.0);
}

} // namespace Qvk
