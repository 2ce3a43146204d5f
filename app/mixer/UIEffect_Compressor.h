#pragma once

#include "app/mixer/UIAbstractEffect.h"

namespace Orv {
class SDoubleSpinBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class UIDBSilder;
class UIKnob;

// The compressor's editor: threshold (left) and make-up gain (right) as decibel faders with the input and
// output meters, and ratio, attack, knee and release as knobs between them; every parameter also has a
// number box. Attack and release show milliseconds. The ratio knob is curved (ratio = p^1.8 * 29 + 1), so
// the ratios below 10 take more than half its turn; the gain fader shows the gain / 1.5. GUI thread only.
class UIEffect_Compressor : public UIAbstractEffect {
    ORV_REFLECT_BODY(UIEffect_Compressor);

public:
    class ConstructArgs;

    // The make-up gain the number box accepts, dB; the fader is held to it as well.
    static constexpr float GainLimit = 50.0f;

    UIEffect_Compressor();
    ~UIEffect_Compressor() override;
    static ConstructArgs MakeConstructArgs();

    // The knob position of a ratio (the x of "x : 1"), and back.
    static float RatioKnobPosition(float ratio);
    static float RatioFromKnob(float position);

    UIKnob* getKneeKnob() const { return m_knee_knob; }
    Orv::SDoubleSpinBox* getKneeBox() const { return m_knee_box; }
    UIKnob* getAttackKnob() const { return m_attack_knob; }
    Orv::SSpinBox* getAttackBox() const { return m_attack_box; }
    UIKnob* getReleaseKnob() const { return m_release_knob; }
    Orv::SSpinBox* getReleaseBox() const { return m_release_box; }
    UIKnob* getRatioKnob() const { return m_ratio_knob; }
    Orv::SDoubleSpinBox* getRatioBox() const { return m_ratio_box; }
    UIDBSilder* getGainSlider() const { return m_gain_slider; }
    Orv::SDoubleSpinBox* getGainBox() const { return m_gain_box; }
    UIDBSilder* getThresholdSlider() const { return m_threshold_slider; }
    Orv::SDoubleSpinBox* getThresholdBox() const { return m_threshold_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::SWidget* makeKnobGroup(const char* caption, UIKnob* knob, Orv::SWidget* box);

    UIKnob* m_knee_knob = nullptr; // controls: owned by the tree
    Orv::SDoubleSpinBox* m_knee_box = nullptr;
    UIKnob* m_attack_knob = nullptr;
    Orv::SSpinBox* m_attack_box = nullptr;
    UIKnob* m_release_knob = nullptr;
    Orv::SSpinBox* m_release_box = nullptr;
    UIKnob* m_ratio_knob = nullptr;
    Orv::SDoubleSpinBox* m_ratio_box = nullptr;
    UIDBSilder* m_gain_slider = nullptr;
    Orv::SDoubleSpinBox* m_gain_box = nullptr;
    UIDBSilder* m_threshold_slider = nullptr;
    Orv::SDoubleSpinBox* m_threshold_box = nullptr;
};

class UIEffect_Compressor::ConstructArgs : public UIAbstractEffect::ConstructArgs {};

} // namespace Qvk
