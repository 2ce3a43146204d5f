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

Effect::Effect(const Effect& other)
    : Orv::SDynamicObject(other), m_inputVoltageLeft(other.m_inputVoltageLeft),
      m_inputVoltageRight(other.m_inputVoltageRight), m_outputVoltageLeft(other.m_outputVoltageLeft),
      m_outputVoltageRight(other.m_outputVoltageRight), m_enabled(other.m_enabled), m_mix(other.m_mix),
      m_sampleFreq(other.m_sampleFreq), m_appliedSampleFreq(other.m_appliedSampleFreq), m_channel(other.m_channel) {}

Effect& Effect::operator=(const Effect& other) {
    if (this != &other) {
        Orv::SDynamicObject::operator=(other);
        m_inputVoltageLeft = other.m_inputVoltageLeft;
        m_inputVoltageRight = other.m_inputVoltageRight;
        m_outputVoltageLeft = other.m_outputVoltageLeft;
        m_outputVoltageRight = other.m_outputVoltageRight;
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

void Effect::loadParameters(Orv::SJson*) {}

void Effect::saveParameters(Orv::SJson*) {}

void Effect::onSampleFreqChanged(int) {}

void Effect::setSampleFreq(int sampleFreq) {
    m_sampleFreq = sampleFreq;
    if (sampleFreq != m_appliedSampleFreq) {
        onSampleFreqChanged(sampleFreq);
        m_appliedSampleFreq = sampleFreq;
    }
}

void Effect::setEnabled(bool enabled) {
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
    if (m_channel != nullptr && m_channel->getProject() != nullptr) {
        m_channel->getProject()->markModified();
    }
}

void Effect::raiseInputVoltage(float left, float right) {
    m_inputVoltageLeft = std::max(m_inputVoltageLeft, std::fabs(left));
    m_inputVoltageRight = std::max(m_inputVoltageRight, std::fabs(right));
}

void Effect::raiseOutputVoltage(float left, float right) {
    m_outputVoltageLeft = std::max(m_outputVoltageLeft, std::fabs(left));
    m_outputVoltageRight = std::max(m_outputVoltageRight, std::fabs(right));
}

bool Effect::ReadFloat(Orv::SJson* json, const char* key, float& value) {
    if (json == nullptr) {
        return false;
    }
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
