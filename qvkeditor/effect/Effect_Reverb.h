#pragma once

#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/ReverbModel.h"

namespace Qvk {

// Stereo reverberator ("混响") with its own wet/dry balance, room size, damping, width and high cut.
// Parameters are 0 to 1 unless noted.
//
// Threads: setters and getters on the UI thread; they take the block lock, since a change of rate replaces
// the model on the audio thread.
class Effect_Reverb : public Effect {
    ORV_REFLECT_BODY(Effect_Reverb);

public:
    // Effect mix 0.2, dry 0.5, room 0.75, damping 0.7, width 1, high cut 0.5, set up for 44100 Hz.
    Effect_Reverb();
    Effect_Reverb(const Effect_Reverb&) = default;
    Effect_Reverb& operator=(const Effect_Reverb&) = default;
    ~Effect_Reverb() override = default;

    // The reverb's own wet/dry balance. Effect mix, room size and damping are held to 0 to 1.
    void setEffectMix(float mix);
    float getEffectMix() const { return m_effectMix; }
    // Extra dry level on top of the balance's dry part.
    void setDry(float dry);
    float getDry() const { return m_dry; }
    void setRoomSize(float room);
    float getRoomSize() const;
    void setDamping(float damping);
    float getDamping() const;
    void setWidth(float width);
    float getWidth() const;
    void setHCut(float highCut);
    float getHCut() const;

    // The engine, for inspection while no block runs.
    const ReverbModel& getModel() const { return m_model; }

    void process(float* left, float* right, int frames) override;
    void resetState() override;
    Orv::U8String getDisplayName() const override;
    // "_mix", "room_size", "damping", "width", "dry", "hcut".
    void loadParameters(Orv::SJson* json) override;
    void saveParameters(Orv::SJson* json) override;

protected:
    // Builds a new model for the rate (the reverberation restarts) with the same settings.
    void onSampleFreqChanged(int sampleFreq) override;

private:
    void updateWetDry();

    ReverbModel m_model{44100};
    float m_effectMix = 0.2f;
    float m_dry = 0.5f;
};

} // namespace Qvk
