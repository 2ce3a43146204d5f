#include "qvkeditor/effect/CompressorChannel.h"

#include <cmath>

namespace Qvk {

void CompressorChannel::setSampleRate(float rate) {
    sampleRate = rate;
    inverseRate = 1.0f / rate;
    updateCoefficients();
}

namespace {

// 10 % to 90 % of a step within `seconds`. A time of 0, negative or not a number follows at once: a
// coefficient above 1 would make the smoother diverge.
float SmoothingCoefficient(float seconds, float sampleRate) {
    const float coefficient = std::exp(-std::log(9.0f) / (seconds * sampleRate));
    return coefficient >= 0.0f && coefficient < 1.0f ? coefficient : 0.0f;
}

// Ratios below 1 (which would raise loud levels, without bound at 0) compress nothing.
float EffectiveRatio(float ratio) {
    return ratio >= 1.0f ? ratio : 1.0f;
}

} // namespace

void CompressorChannel::updateCoefficients() {
    attackCoeff = SmoothingCoefficient(attackSec, sampleRate);
    releaseCoeff = SmoothingCoefficient(releaseSec, sampleRate);
    if (autoMakeup) {
        makeupGain = threshold / EffectiveRatio(ratio) - threshold;
    }
}

float CompressorChannel::process(float input) {
    const float level = input == 0.0f ? -140.0f : 20.0f * std::log10(std::fabs(input));
    const float halfKnee = kneeWidth / 2.0f;
    const float effectiveRatio = EffectiveRatio(ratio);
    float curve = level;
    if (kneeWidth != 0.0f && threshold - halfKnee < level && level < threshold + halfKnee) {
        const float over = level - threshold + halfKnee;
        curve = level + (1.0f / effectiveRatio - 1.0f) * over * over / (2.0f * kneeWidth);
    } else if (level >= threshold + halfKnee) { // the knee's top edge belongs to the straight part
        curve = threshold + (level - threshold) / effectiveRatio;
    }
    const float wanted = curve - level;
    const float coeff = state < wanted ? releaseCoeff : attackCoeff;
    state = (1.0f - coeff) * wanted + coeff * state;
    return input * std::pow(10.0f, (makeupGain + state) / 20.0f);
}

} // namespace Qvk
