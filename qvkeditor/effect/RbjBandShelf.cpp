/*
 * setup turns the settings into peaking coefficients normalised so that a0 is 1, and filter runs
 * them on the last two inputs and outputs. reset clears only that memory, and setup changes only
 * the coefficients.
 */
#include "qvkeditor/effect/RbjBandShelf.h"

#include <cmath>
#include <numbers>

namespace Qvk {

void RbjBandShelf::setup(double sampleRate, double centreHz, double gainDb, double bandwidth) {
    // amplitude is the square root of the linear gain. For example, +6 dB gives 10^0.15 ≈ 1.41.
    const double amplitude = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn * std::sinh(std::numbers::ln2 / 2.0 * bandwidth * w0 / sn);
    // A centre of 0 Hz, or one at half the rate, makes sn zero and alpha NaN or infinite.
    if (!std::isfinite(alpha)) {
        return; // no solution for these settings: keep the previous coefficients
    }
    const double a0 = 1.0 + alpha / amplitude;
    m_b0 = (1.0 + alpha * amplitude) / a0;
    m_b1 = (-2.0 * cs) / a0;
    m_b2 = (1.0 - alpha * amplitude) / a0;
    // For a peaking filter this equals m_b1.
    m_a1 = (-2.0 * cs) / a0;
    m_a2 = (1.0 - alpha / amplitude) / a0;
}

double RbjBandShelf::filter(double input) {
    const double output = m_b0 * input + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = input;
    m_y2 = m_y1;
    m_y1 = output;
    return output;
}

void RbjBandShelf::reset() {
    m_x1 = m_x2 = m_y1 = m_y2 = 0.0;
}

} // namespace Qvk
