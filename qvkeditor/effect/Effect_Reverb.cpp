/*
 * Wraps a reverberation model. It maps the user's 0-to-1 room size and damping onto the model's
 * scales and derives the model's wet and dry levels from the effect mix and the extra dry level.
 * Setters clamp where noted, change the model under the block lock and mark the project modified
 * afterwards. A rate change replaces the whole model and carries the settings over.
 */
#include "qvkeditor/effect/Effect_Reverb.h"

#include <algorithm>

namespace Qvk {

ORV_REFLECT_CLASS(Effect_Reverb, Effect);
ORV_REFLECT_FIELDS(Effect_Reverb) {}

namespace {

// Room size, damping and the mix outside 0 to 1 would make the combs or the wet/dry balance blow up (a
// damaged project file can carry any number); not a number counts as 0.
float ToUnitRange(float value) {
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

} // namespace

Effect_Reverb::Effect_Reverb() {
    // Room 0.75 maps to 0.28 * 0.75 + 0.7 = 0.91 and damping 0.7 maps to 0.28; the getters divide
    // these back out.
    m_model.setRoomSize(0.28f * 0.75f + 0.7f);
    m_model.setDamp(0.4f * 0.7f);
    m_model.setWidth(1.0f);
    m_model.setHighCut(0.5f);
    updateWetDry();
}

void Effect_Reverb::updateWetDry() {
    // With mix 0.2 the wet share is 0.6 and the dry share 1.6, so wet is 0.6 / 2.2, about 0.273.
    // Dry is 1.6 / 1.873, about 0.854, plus the extra dry 0.5, held to 1.
    const float wetShare = 3.0f * m_effectMix;
    const float dryShare = 2.0f * (1.0f - m_effectMix);
    m_model.setWet(wetShare / (dryShare + wetShare));
    m_model.setDry(std::min(dryShare / (dryShare + m_model.getWet()) + m_dry, 1.0f));
}

void Effect_Reverb::setEffectMix(float mix) {
    {
        const auto guard = lockParameters();
        m_effectMix = ToUnitRange(mix);
        updateWetDry();
    }
    markModified();
}

void Effect_Reverb::setDry(float dry) {
    {
        const auto guard = lockParameters();
        m_dry = dry;
        updateWetDry();
    }
    markModified();
}

void Effect_Reverb::setRoomSize(float room) {
    {
        const auto guard = lockParameters();
        m_model.setRoomSize(0.28f * ToUnitRange(room) + 0.7f);
    }
    markModified();
}

float Effect_Reverb::getRoomSize() const {
    const auto guard = lockParameters();
    // A model room of 0.91 reads back as 0.75.
    return (m_model.getRoomSize() - 0.7f) / 0.28f;
}

void Effect_Reverb::setDamping(float damping) {
    {
        const auto guard = lockParameters();
        m_model.setDamp(0.4f * ToUnitRange(damping));
    }
    markModified();
}

float Effect_Reverb::getDamping() const {
    const auto guard = lockParameters();
    return m_model.getDamp() / 0.4f;
}

void Effect_Reverb::setWidth(float width) {
    {
        const auto guard = lockParameters();
        m_model.setWidth(width);
    }
    markModified();
}

float Effect_Reverb::getWidth() const {
    const auto guard = lockParameters();
    return m_model.getWidth();
}

void Effect_Reverb::setHCut(float highCut) {
    {
        const auto guard = lockParameters();
        m_model.setHighCut(highCut);
    }
    markModified();
}

float Effect_Reverb::getHCut() const {
    const auto guard = lockParameters();
    return m_model.getHighCut();
}

// Called from setSampleFreq on the audio thread, inside the mixer's block lock.
void Effect_Reverb::onSampleFreqChanged(int sampleFreq) {
    // The settings are read before the replacement because the new model starts with its own
    // defaults.
    const float room = m_model.getRoomSize();
    const float damp = m_model.getDamp();
    const float width = m_model.getWidth();
    const float highCut = m_model.getHighCut();
    m_model = ReverbModel(sampleFreq); // moved in: the old lines are freed, nothing is copied
    m_model.setRoomSize(room);
    m_model.setDamp(damp);
    m_model.setWidth(width);
    m_model.setHighCut(highCut);
    // The wet and dry levels live in the model too, so they are derived again for the new one.
    updateWetDry();
}

void Effect_Reverb::process(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        m_model.process(left[i], right[i]);
    }
}

void Effect_Reverb::resetState() {
    m_model.clearState();
}

Orv::U8String Effect_Reverb::getDisplayName() const {
    return Orv::U8String("混响");
}

// Each key is applied by its own setter under its own lock. Since updateWetDry always uses both
// the mix and the extra dry, the order of those two keys does not change the result.
void Effect_Reverb::loadParameters(Orv::SJson* json) {
    float value = 0.0f;
    if (ReadFloat(json, "_mix", value)) {
        setEffectMix(value);
    }
    if (ReadFloat(json, "room_size", value)) {
        setRoomSize(value);
    }
    if (ReadFloat(json, "damping", value)) {
        setDamping(value);
    }
    if (ReadFloat(json, "width", value)) {
        setWidth(value);
    }
    if (ReadFloat(json, "dry", value)) {
        setDry(value);
    }
    if (ReadFloat(json, "hcut", value)) {
        setHCut(value);
    }
}

void Effect_Reverb::saveParameters(Orv::SJson* json) {
    WriteFloat(json, "_mix", getEffectMix());
    WriteFloat(json, "room_size", getRoomSize());
    WriteFloat(json, "damping", getDamping());
    WriteFloat(json, "width", getWidth());
    WriteFloat(json, "dry", getDry());
    WriteFloat(json, "hcut", getHCut());
}

} // namespace Qvk
