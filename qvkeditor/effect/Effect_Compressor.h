#pragma once

#include "qvkeditor/effect/CompressorChannel.h"
#include "qvkeditor/effect/Effect.h"

namespace Qvk {

// Feed-forward soft-knee compressor ("压缩器") working in decibels, one engine per side with the same
// settings. Setters apply to both sides; getters read the left one.
//
// Threads: setters and getters on the UI thread. Setters take the block lock; so does getMakeupGain, because
// a change of rate recomputes the automatic make-up on the audio thread.
class Effect_Compressor : public Effect {
    ORV_REFLECT_BODY(Effect_Compressor);

public:
    Effect_Compressor() = default;
    Effect_Compressor(const Effect_Compressor&) = default;
    Effect_Compressor& operator=(const Effect_Compressor&) = default;
    ~Effect_Compressor() override = default;

    void setThreshold(float decibels);
    float getThreshold() const { return m_left.threshold; }
    void setRatio(float ratio);
    float getRatio() const { return m_left.ratio; }
    void setAttackSec(float seconds);
    float getAttackSec() const { return m_left.attackSec; }
    void setReleaseSec(float seconds);
    float getReleaseSec() const { return m_left.releaseSec; }
    // With automatic make-up the make-up gain follows threshold and ratio (threshold / ratio - threshold).
    void setAutoMakeupGain(bool automatic);
    void setKneeWidth(float decibels);
    float getKneeWidth() const { return m_left.kneeWidth; }
    void setMakeupGain(float decibels);
    float getMakeupGain() const;

    void process(float* left, float* right, int frames) override;
    void resetState() override;
    Orv::U8String getDisplayName() const override;
    // True when the make-up gain exceeds 8 dB.
    bool volumeSafetyCheck() const override;
    // "threshold", "ratio", "gain" (make-up), "attack", "release", "knee_width".
    void loadParameters(Orv::SJson* json) override;
    void saveParameters(Orv::SJson* json) override;

protected:
    void onSampleFreqChanged(int sampleFreq) override;

private:
    template <typename Change> void apply(Change change, bool recompute);

    CompressorChannel m_left;
    CompressorChannel m_right;
};

} // namespace Qvk
