#pragma once

#include "app/mixer/UIAbstractEffect.h"

namespace Orv {
class SButtonBox;
}

namespace Qvk {

class UIVolumeSilder;

// The equalizer's editor: one fader per band, 32 Hz at the left to 16 kHz at the right, for -20 to +20 dB
// (the middle mark is 0 dB), and a button that sets every band back to 0 dB. It edits the first ten bands
// at most, and only those the effect has. GUI thread only.
class UIEffect_Equalizer : public UIAbstractEffect {
    ORV_REFLECT_BODY(UIEffect_Equalizer);

public:
    class ConstructArgs;

    static constexpr int ShownBands = 10;
    // dB from the middle of a fader to its top or bottom.
    static constexpr float GainRange = 20.0f;

    UIEffect_Equalizer();
    ~UIEffect_Equalizer() override;
    static ConstructArgs MakeConstructArgs();

    // The bands the panel edits for an effect of `effectBands` bands.
    static int EditedBands(int effectBands);
    // Fader position (0 bottom, 1 top) of a gain in dB, and back.
    static float PositionOfGain(float gainDb) { return gainDb / (2.0f * GainRange) + 0.5f; }
    static float GainOfPosition(float position) { return (position - 0.5f) * 2.0f * GainRange; }

    int getBandCount() const { return m_band_count; }
    // Null for a band the panel does not edit.
    UIVolumeSilder* getBandSlider(int band) const;
    Orv::SButtonBox* getResetButton() const { return m_reset_button; }
    // What the reset button does: every fader to the middle, then every band to 0 dB, one write per band.
    void resetBands();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UIVolumeSilder* m_band_sliders[ShownBands] = {}; // controls: owned by the tree
    Orv::SButtonBox* m_reset_button = nullptr;
    int m_band_count = 0;
};

class UIEffect_Equalizer::ConstructArgs : public UIAbstractEffect::ConstructArgs {};

} // namespace Qvk
