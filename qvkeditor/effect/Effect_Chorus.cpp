/*
 * Runs two fixed chorus voices, one fed by each input side, and writes each output side as the sum
 * of both voices' outputs for that side; resetting reinitialises both voices for 44100 Hz.
 */
#include "qvkeditor/effect/Effect_Chorus.h"

namespace Qvk {

ORV_REFLECT_CLASS(Effect_Chorus, Effect);
ORV_REFLECT_FIELDS(Effect_Chorus) {}

Effect_Chorus::Effect_Chorus() {
    m_leftVoice.init(44100.0f);
    m_rightVoice.init(44100.0f);
}

void Effect_Chorus::process(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        m_leftVoice.process(left[i]);
        m_rightVoice.process(right[i]);
        left[i] = m_leftVoice.getLeft() + m_rightVoice.getLeft();
        right[i] = m_leftVoice.getRight() + m_rightVoice.getRight();
    }
}

void Effect_Chorus::resetState() {
    m_leftVoice.init(44100.0f);
    m_rightVoice.init(44100.0f);
}

Orv::U8String Effect_Chorus::getDisplayName() const {
    return Orv::U8String("合唱");
}

} // namespace Qvk
