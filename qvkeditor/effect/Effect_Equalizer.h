#pragma once

#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/EqualizerBank.h"

namespace Qvk {

// Ten-band graphic equalizer ("均衡器").
//
// Threads: setFreqBandGain on the UI thread takes the block lock, so a band's coefficients never change
// inside a block; the stored gains are only written there, so the getters read them without it.
class Effect_Equalizer : public Effect {
    ORV_REFLECT_BODY(Effect_Equalizer);

public:
    Effect_Equalizer() = default;
    Effect_Equalizer(const Effect_Equalizer&) = default;
    Effect_Equalizer& operator=(const Effect_Equalizer&) = default;
    ~Effect_Equalizer() override = default;

    // band 0 to 9 (others change nothing), gain in dB; marks the project modified in any case.
    void setFreqBandGain(int band, float gainDb);
    float getFreqBandGain(int band) const { return m_bank.getGain(band); }
    float getFreqBandHz(int band) const { return m_bank.getHz(band); }
    // The bands this equalizer has (10).
    int getFreqBandCount() const { return m_bank.getBandCount(); }

    void process(float* left, float* right, int frames) override;
    void resetState() override;
    Orv::U8String getDisplayName() const override;
    // True when three or more of the bands 32 Hz to 2000 Hz are raised above 10 dB.
    bool volumeSafetyCheck() const override;
    // "values": the ten band gains in band order.
    void loadParameters(Orv::SJson* json) override;
    void saveParameters(Orv::SJson* json) override;

protected:
    void onSampleFreqChanged(int sampleFreq) override;

private:
    EqualizerBank m_bank;
};

} // namespace Qvk
