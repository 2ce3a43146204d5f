/*
 * Holds a ten-band equalizer bank, passes each frame through it in place and stores its gains as
 * one JSON array. Gain changes take the block lock; rate changes rebuild the bank inside the
 * mixer's lock.
 */
#include "qvkeditor/effect/Effect_Equalizer.h"

#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonArray.h"
#include "orvcore/json/SJsonValue.h"

namespace Qvk {

ORV_REFLECT_CLASS(Effect_Equalizer, Effect);
ORV_REFLECT_FIELDS(Effect_Equalizer) {}

void Effect_Equalizer::setFreqBandGain(int band, float gainDb) {
    {
        const auto guard = lockParameters();
        m_bank.setGain(band, gainDb);
    }
    markModified();
}

// Called from setSampleFreq on the audio thread, inside the mixer's block lock.
void Effect_Equalizer::onSampleFreqChanged(int sampleFreq) {
    m_bank.setSampleRate(sampleFreq);
}

void Effect_Equalizer::process(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        m_bank.process(left[i], right[i]);
    }
}

void Effect_Equalizer::resetState() {
    m_bank.clearState();
}

Orv::U8String Effect_Equalizer::getDisplayName() const {
    return Orv::U8String("均衡器");
}

bool Effect_Equalizer::volumeSafetyCheck() const {
    // Only bands 0 through 6 are counted; three of them above 10 dB returns true, while raises in
    // bands 7 to 9 never count.
    int raised = 0;
    for (int band = 0; band <= 6; ++band) {
        if (m_bank.getGain(band) > 10.0f) {
            ++raised;
        }
    }
    return raised >= 3;
}

void Effect_Equalizer::loadParameters(Orv::SJson* json) {
    if (json == nullptr) {
        return;
    }
    const Orv::SJson* const values = json->getKey("values");
    if (values == nullptr) {
        return;
    }
    int band = 0;
    for (Orv::SJson* const element : values->getChildren()) {
        if (band >= 10) {
            break;
        }
        // A non-number element leaves its band unchanged but still uses up a position, so [3, {},
        // 5] sets bands 0 and 2; elements past the tenth are ignored.
        if (const auto* const value = dynamic_cast<const Orv::SJsonValue*>(element)) {
            setFreqBandGain(band, static_cast<float>(value->getFloat()));
        }
        ++band;
    }
}

void Effect_Equalizer::saveParameters(Orv::SJson* json) {
    if (json == nullptr) {
        return;
    }
    // The array's elements are written with empty names, in band order.
    Orv::SJsonArray* const values = Orv::SJsonArray::Create(Orv::U8String("values"));
    for (int band = 0; band < 10; ++band) {
        values->add(Orv::SJsonValue::Create(Orv::U8String())->setFloat(m_bank.getGain(band)));
    }
    json->add(values);
}

} // namespace Qvk
