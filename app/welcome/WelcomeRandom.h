#pragma once

#include <cstdint>
#include <random>

namespace Qvk {

// The random numbers of the welcome scene: a 32-bit Mersenne Twister (MT19937, whose output the C++
// standard fixes), turned into numbers by this class's own arithmetic so that a seed gives the same scene on
// every machine and runtime. The program seeds it from the system; tests seed it themselves. GUI thread only.
class WelcomeRandom {
public:
    // Seeded from the system's non-deterministic source.
    WelcomeRandom();
    explicit WelcomeRandom(uint32_t seed);

    // Uniform in [0, 1) with 53 bits of precision, from two 32-bit draws.
    double uniform();
    // Standard normal (mean 0, deviation 1), Marsaglia's polar method on uniforms; of each accepted pair the
    // second value is kept for the next call.
    double normal();
    // Uniform integer from 0 to 999.
    int thousandth();

private:
    std::mt19937 m_engine;
    double m_spare = 0.0;
    bool m_has_spare = false;
};

} // namespace Qvk
