/*
 * Base behaviour for effects: copying, neutral virtual defaults, handing a new rate to subclasses,
 * locked setters, block peak meters and JSON number helpers. setSampleFreq calls
 * onSampleFreqChanged only when the rate differs from the one last applied. Setters change fields
 * under lockParameters and reach the project through the owning channel.
 */
#include "qvkeditor/effect/Effect.h"

#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonValue.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS(Effect, Orv::SDynamicObject);
ORV_REFLECT_FIELDS(Effect) {}

// The meters are atomics, so each is copied through a relaxed load; the mutex is not in the list,
// so the copy starts with a fresh, unlocked one.
Effect::Effect(const Effect& other)
    : Orv::SDynamicObject(other), m_inputVoltageLeft(other.getInputVoltageLeft()),
      m_inputVoltageRight(other.getInputVoltageRight()), m_outputVoltageLeft(other.getOutputVoltageLeft()),
      m_outputVoltageRight(other.getOutputVoltageRight()), m_enabled(other.m_enabled), m_mix(other.m_mix),
      m_sampleFreq(other.m_sampleFreq), m_appliedSampleFreq(other.m_appliedSampleFreq), m_channel(other.m_channel) {}

Effect& Effect::operator=(const Effect& other) {
    if (this != &other) {
        Orv::SDynamicObject::operator=(other);
        m_inputVoltageLeft = other.getInputVoltageLeft();
        m_inputVoltageRight = other.getInputVoltageRight();
        m_outputVoltageLeft = other.getOutputVoltageLeft();
        m_outputVoltageRight = other.getOutputVoltageRight();
        m_enabled = other.m_enabled;
        m_mix = other.m_mix;
        m_sampleFreq = other.m_sampleFreq;
        m_appliedSampleFreq = other.m_appliedSampleFreq;
        m_channel = other.m_channel;
    }
    return *this;
}

void Effect::process(float*, float*, int) {}

Orv::U8String Effect::getDisplayName() const {
    return Orv::U8String("Effect");
}

void Effect::clearVoltageVisualization() {
    m_inputVoltageLeft = 0.0f;
    m_inputVoltageRight = 0.0f;
    m_outputVoltageLeft = 0.0f;
    m_outputVoltageRight = 0.0f;
}

void Effect::resetState() {}

void Effect::loadParameters(Orv::SJson*) {}

void Effect::saveParameters(Orv::SJson*) {}

void Effect::onSampleFreqChanged(int) {}

// m_sampleFreq is stored before the hook runs, so an override that reads getSampleFreq sees the
// new rate; m_appliedSampleFreq is updated after it, so calling twice with 48000 rebuilds once.
void Effect::setSampleFreq(int sampleFreq) {
    m_sampleFreq = sampleFreq;
    if (sampleFreq != m_appliedSampleFreq) {
        onSampleFreqChanged(sampleFreq);
        m_appliedSampleFreq = sampleFreq;
    }
}

void Effect::setEnabled(bool enabled) {
    // The project is marked before the guard is taken, so project code does not run here while the
    // block lock is held.
    markModified();
    const auto guard = lockParameters();
    m_enabled = enabled;
}

void Effect::setMix(float mix) {
    {
        const auto guard = lockParameters();
        m_mix = mix;
    }
    markModified();
}

void Effect::markModified() {
    // An effect not yet on a channel, or on a channel with no project, changes nothing here.
    if (m_channel != nullptr && m_channel->getProject() != nullptr) {
        m_channel->getProject()->markModified();
    }
}

namespace {

// The block's peak is found locally, so the shared value is touched once per block.
void RaiseFromBlock(PeakLevel& level, const float* samples, int frames) {
    // For samples 0.2, -0.7 and 0.5 the peak is 0.7; with zero frames it stays 0.
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    RaisePeakLevel(level, peak);
}

} // namespace

void Effect::raiseInputVoltage(const float* left, const float* right, int frames) {
    RaiseFromBlock(m_inputVoltageLeft, left, frames);
    RaiseFromBlock(m_inputVoltageRight, right, frames);
}

void Effect::raiseOutputVoltage(const float* left, const float* right, int frames) {
    RaiseFromBlock(m_outputVoltageLeft, left, frames);
    RaiseFromBlock(m_outputVoltageRight, right, frames);
}

bool Effect::ReadFloat(Orv::SJson* json, const char* key, float& value) {
    if (json == nullptr) {
        return false;
    }
    // A key holding an array or object fails the cast and counts as absent; on false, `value`
    // keeps what it held.
    const auto* const node = dynamic_cast<const Orv::SJsonValue*>(json->getKey(key));
    if (node == nullptr) {
        return false;
    }
    value = static_cast<float>(node->getFloat());
    return true;
}

void Effect::WriteFloat(Orv::SJson* json, const char* key, float value) {
    if (json == nullptr) {
        return;
    }
    json->add(Orv::SJsonValue::Create(Orv::U8String(key))->setFloat(value));
}

} // namespace Qvk
