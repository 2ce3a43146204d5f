/*
 * Applies the same compressor settings to two per-side engines and runs them sample by sample
 * between the input and output meters. Every setter goes through apply, which changes both engines
 * under the block lock, recomputes their coefficients unless the setter passes recompute false,
 * then marks the project modified. Loading calls those setters one key at a time.
 */
#include "qvkeditor/effect/Effect_Compressor.h"

#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS(Effect_Compressor, Effect);
ORV_REFLECT_FIELDS(Effect_Compressor) {}

// The project is marked only after the guard is released; knee width and make-up gain pass
// recompute false, every other setter passes true.
template <typename Change> void Effect_Compressor::apply(Change change, bool recompute) {
    {
        const auto guard = lockParameters();
        for (CompressorChannel* channel : {&m_left, &m_right}) {
            change(*channel);
            if (recompute) {
                channel->updateCoefficients();
            }
        }
    }
    markModified();
}

// Takes the block lock, so volumeSafetyCheck, which calls this, must not run while that lock is
// held.
float Effect_Compressor::getMakeupGain() const {
    const auto guard = lockParameters();
    return m_left.makeupGain;
}

void Effect_Compressor::setThreshold(float decibels) {
    apply([decibels](CompressorChannel& c) { c.threshold = decibels; }, true);
}

void Effect_Compressor::setRatio(float ratio) {
    apply([ratio](CompressorChannel& c) { c.ratio = ratio; }, true);
}

void Effect_Compressor::setAttackSec(float seconds) {
    apply([seconds](CompressorChannel& c) { c.attackSec = seconds; }, true);
}

void Effect_Compressor::setReleaseSec(float seconds) {
    apply([seconds](CompressorChannel& c) { c.releaseSec = seconds; }, true);
}

void Effect_Compressor::setAutoMakeupGain(bool automatic) {
    apply([automatic](CompressorChannel& c) { c.autoMakeup = automatic; }, true);
}

void Effect_Compressor::setKneeWidth(float decibels) {
    apply([decibels](CompressorChannel& c) { c.kneeWidth = decibels; }, false);
}

void Effect_Compressor::setMakeupGain(float decibels) {
    apply([decibels](CompressorChannel& c) { c.makeupGain = decibels; }, false);
}

// Called from setSampleFreq on the audio thread, inside the mixer's block lock.
void Effect_Compressor::onSampleFreqChanged(int sampleFreq) {
    m_left.setSampleRate(static_cast<float>(sampleFreq));
    m_right.setSampleRate(static_cast<float>(sampleFreq));
}

void Effect_Compressor::process(float* left, float* right, int frames) {
    raiseInputVoltage(left, right, frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = m_left.process(left[i]);
        right[i] = m_right.process(right[i]);
    }
    raiseOutputVoltage(left, right, frames);
}

// No lock is taken because resetState is called with the block lock already held, and the mutex is
// not recursive. A state of 0 dB means no gain change is in progress.
void Effect_Compressor::resetState() {
    m_left.state = 0.0f;
    m_right.state = 0.0f;
}

Orv::U8String Effect_Compressor::getDisplayName() const {
    return Orv::U8String("压缩器");
}

bool Effect_Compressor::volumeSafetyCheck() const {
    return getMakeupGain() > 8.0f;
}

// Each key takes and releases the lock on its own, so a block may run between two of them with
// only part of the file applied.
void Effect_Compressor::loadParameters(Orv::SJson* json) {
    float value = 0.0f;
    if (ReadFloat(json, "threshold", value)) {
        setThreshold(value);
    }
    if (ReadFloat(json, "ratio", value)) {
        setRatio(value);
    }
    if (ReadFloat(json, "gain", value)) {
        setMakeupGain(value);
    }
    if (ReadFloat(json, "attack", value)) {
        setAttackSec(value);
    }
    if (ReadFloat(json, "release", value)) {
        setReleaseSec(value);
    }
    if (ReadFloat(json, "knee_width", value)) {
        setKneeWidth(value);
    }
}

void Effect_Compressor::saveParameters(Orv::SJson* json) {
    WriteFloat(json, "threshold", getThreshold());
    WriteFloat(json, "ratio", getRatio());
    WriteFloat(json, "gain", getMakeupGain());
    WriteFloat(json, "attack", getAttackSec());
    WriteFloat(json, "release", getReleaseSec());
    WriteFloat(json, "knee_width", getKneeWidth());
}

} // namespace Qvk
