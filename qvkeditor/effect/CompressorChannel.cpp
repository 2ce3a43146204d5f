#include "qvkeditor/effect/CompressorChannel.h"

#include <cmath>

namespace Qvk {

void CompressorChannel::setSampleRate(float rate) {
    sampleRate = rate;
    inverseRate = 1.0f / rate;
    updateCoefficients();
}

void CompressorChannel::updateCoefficients() {
    // 10 % to 90 % of a step within the attack or release time.
    const float ln9 = std::log(9.0f);
    attackCoeff = std::exp(-ln9 / (attackSec * sampleRate));
    releaseCoeff = std::exp(-ln9 / (releaseSec * sampleRate));
    if (autoMakeup) {
        makeupGain = threshold / ratio - threshold;
    }
}

float CompressorChannel::process(float input) {
    const float level = input == 0.0f ? -140.0f : 20.0f * std::log10(std::fabs(input));
    const float halfKnee = kneeWidth / 2.0f;
    float curve = level;
    if (kneeWidth != 0.0f && threshold - halfKnee < level && level < threshold + halfKnee) {
        const float over = level - threshold + halfKnee;
        curve = level + (1.0f / ratio - 1.0f) * over * over / (2.0f * kneeWidth);
    } else if (level >= threshold + halfKnee) { // the knee's top edge belongs to the straight part
        curve = threshold + (level - threshold) / ratio;
    }
    const float wanted = curve - level;
    const float coeff = state < wanted ? releaseCoeff : attackCoeff;
    state = (1.0f - coeff) * wanted + coeff * state;
    return input * std::pow(10.0f, (makeupGain + state) / 20.0f);
}

} // namespace Qvk
