/*
 * Maps fader positions to values and back, linearly or in decibels, replacing non-finite results
 * with the floor or with position 0.
 */
#include "app/widgets/FaderScale.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

float FaderScale::DecibelPosition(float value, float scale, float offset) {
    // With scale 3 and offset 12: 12 dB gives 10^0 = 1, the top; -48 dB gives (-60 / 3) * 0.05 =
    // -1, so 0.1.
    const float position = std::pow(10.0f, ((value - offset) / scale) * 0.05f);
    return std::isfinite(position) ? position : 0.0f;
}

float FaderScale::valueAt(float position) const {
    if (linear) {
        return minimum + (maximum - minimum) * position;
    }
    // log10 of 0 is minus infinity, and of a negative position not a number: both give the floor.
    if (!(position > 0.0f)) {
        return floor;
    }
    const float value = scale * 20.0f * std::log10(position) + offset;
    // std::max would pass a NaN first argument through, hence the explicit check.
    return std::isnan(value) ? floor : std::max(value, floor);
}

float FaderScale::positionOf(float value) const {
    if (linear) {
        if (maximum == minimum) {
            return 0.0f;
        }
        const float position = (value - minimum) / (maximum - minimum);
        return std::isfinite(position) ? position : 0.0f;
    }
    // Values under the floor are clamped to it first.
    return DecibelPosition(std::max(value, floor), scale, offset);
}

} // namespace Qvk
