#pragma once

#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/LimiterChannel.h"

namespace Qvk {

// Look-ahead peak limiter ("限幅器"): keeps peaks at the threshold, then scales so that the threshold
// lands on the ceiling, which is also a hard clip. One engine per side. The channel mixer also runs one
// on the master output (ceiling 0 dB, threshold +5 dB).
class Effect_Limiter : public Effect {
    ORV_REFLECT_BODY(Effect_Limiter);

public:
    // Attack and hold 1 ms, release 0.5 s, ceiling -1 dB, threshold 0 dB, set up for 44100 Hz.
    Effect_Limiter();
    Effect_Limiter(const Effect_Limiter&) = default;
    Effect_Limiter& operator=(const Effect_Limiter&) = default;
    ~Effect_Limiter() override = default;

    // dB; reconfigures both engines.
    void setThreshold(float decibels);
    float getThreshold() const;
    // dB; takes effect on the next sample without a restart.
    void setCeiling(float decibels);
    float getCeiling() const;
    // Seconds; each reconfigures both engines (attack and hold restart them when their sample counts change).
    void setAttackSec(float seconds);
    float getAttackSec() const { return m_attackSec; }
    void setSustainSec(float seconds);
    void setReleaseSec(float seconds);
    float getReleaseSec() const { return m_releaseSec; }

    void process(float* left, float* right, int frames) override;
    void resetState() override;
    Orv::U8String getDisplayName() const override;
    // True when the threshold lies below -10 dB (a make-up gain above 10 dB).
    bool volumeSafetyCheck() const override;
    // "threshold" and "ceiling" in dB, "release" in seconds.
    void loadParameters(Orv::SJson* json) override;
    void saveParameters(Orv::SJson* json) override;

protected:
    void onSampleFreqChanged(int sampleFreq) override;

private:
    void updateParameters();

    float m_sustainSec = 0.001f;
    float m_attackSec = 0.001f;
    float m_releaseSec = 0.5f;
    float m_ceiling = 0.891251f; // linear
    float m_threshold = 1.0f;    // linear
    LimiterChannel m_left;
    LimiterChannel m_right;
};

} // namespace Qvk
