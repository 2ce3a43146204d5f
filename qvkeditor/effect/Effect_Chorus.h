#pragma once

#include "qvkeditor/effect/ChorusVoice.h"
#include "qvkeditor/effect/Effect.h"

namespace Qvk {

// Fixed stereo chorus ("合唱") without parameters, set up for 44100 Hz whatever the stream's rate.
class Effect_Chorus : public Effect {
    ORV_REFLECT_BODY(Effect_Chorus);

public:
    Effect_Chorus();
    Effect_Chorus(const Effect_Chorus&) = default;
    Effect_Chorus& operator=(const Effect_Chorus&) = default;
    ~Effect_Chorus() override = default;

    void process(float* left, float* right, int frames) override;
    void resetState() override;
    Orv::U8String getDisplayName() const override;
    // The chorus stores no parameters and never warns.
    void loadParameters(Orv::SJson*) override {}
    void saveParameters(Orv::SJson*) override {}
    bool volumeSafetyCheck() const override { return false; }

private:
    ChorusVoice m_leftVoice;
    ChorusVoice m_rightVoice;
};

} // namespace Qvk
