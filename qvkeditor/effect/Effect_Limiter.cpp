/*
 * Converts the threshold and ceiling between decibels and linear gain, and keeps both per-side
 * limiter engines configured from the stored times, threshold and current rate. The threshold and
 * time setters reconfigure the engines under the block lock. The ceiling is only stored, since
 * process passes it and the threshold to each engine on every sample.
 */
#include "qvkeditor/effect/Effect_Limiter.h"

#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS(Effect_Limiter, Effect);
ORV_REFLECT_FIELDS(Effect_Limiter) {}

namespace {

float DecibelsToLinear(float decibels) {
    // For example, -1 dB gives about 0.891 and 20 dB gives 10.
    return std::pow(10.0f, decibels / 20.0f);
}

float LinearToDecibels(float linear) {
    // A value of 1.0 gives 0 dB; 0 gives minus infinity.
    return 20.0f * std::log10(linear);
}

} // namespace

Effect_Limiter::Effect_Limiter() {
    // The base rate is still its default of 44100 Hz here, so the engines start configured for
    // that rate.
    updateParameters();
}

void Effect_Limiter::updateParameters() {
    // Reads the rate through getSampleFreq, which setSampleFreq stores before calling
    // onSampleFreqChanged, so a rate change configures the engines for the new rate.
    m_left.configure(getSampleFreq(), m_attackSec, m_sustainSec, m_releaseSec, m_threshold);
    m_right.configure(getSampleFreq(), m_attackSec, m_sustainSec, m_releaseSec, m_threshold);
}

void Effect_Limiter::setThreshold(float decibels) {
    {
        const auto guard = lockParameters();
        m_threshold = DecibelsToLinear(decibels);
        updateParameters();
    }
    markModified();
}

float Effect_Limiter::getThreshold() const {
    return LinearToDecibels(m_threshold);
}

void Effect_Limiter::setCeiling(float decibels) {
    {
        const auto guard = lockParameters();
        m_ceiling = DecibelsToLinear(decibels);
    }
    markModified();
}

float Effect_Limiter::getCeiling() const {
    return LinearToDecibels(m_ceiling);
}

void Effect_Limiter::setAttackSec(float seconds) {
    {
        const auto guard = lockParameters();
        m_attackSec = seconds;
        updateParameters();
    }
    markModified();
}

void Effect_Limiter::setSustainSec(float seconds) {
    {
        const auto guard = lockParameters();
        m_sustainSec = seconds;
        updateParameters();
    }
    markModified();
}

void Effect_Limiter::setReleaseSec(float seconds) {
    {
        const auto guard = lockParameters();
        m_releaseSec = seconds;
        updateParameters();
    }
    markModified();
}

// Called from setSampleFreq on the audio thread, inside the mixer's block lock.
void Effect_Limiter::onSampleFreqChanged(int) {
    updateParameters();
}

void Effect_Limiter::process(float* left, float* right, int frames) {
    raiseInputVoltage(left, right, frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = m_left.process(left[i], m_ceiling, m_threshold);
        right[i] = m_right.process(right[i], m_ceiling, m_threshold);
    }
    raiseOutputVoltage(left, right, frames);
}

void Effect_Limiter::resetState() {
    // The engines are cleared against the current linear threshold.
    m_left.clearState(m_threshold);
    m_right.clearState(m_threshold);
}

Orv::U8String Effect_Limiter::getDisplayName() const {
    return Orv::U8String("限幅器");
}

bool Effect_Limiter::volumeSafetyCheck() const {
    // A threshold of -12 dB, linear about 0.251, converts back to -12 and returns true.
    return LinearToDecibels(m_threshold) < -10.0f;
}

void Effect_Limiter::loadParameters(Orv::SJson* json) {
    float value = 0.0f;
    if (ReadFloat(json, "threshold", value)) {
        setThreshold(value);
    }
    if (ReadFloat(json, "ceiling", value)) {
        setCeiling(value);
    }
    if (ReadFloat(json, "release", value)) {
        setReleaseSec(value);
    }
}

void Effect_Limiter::saveParameters(Orv::SJson* json) {
    WriteFloat(json, "threshold", getThreshold());
    WriteFloat(json, "ceiling", getCeiling());
    WriteFloat(json, "release", m_releaseSec);
}

} // namespace Qvk
