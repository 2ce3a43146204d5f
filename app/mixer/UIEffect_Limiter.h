#pragma once

#include "app/mixer/UIAbstractEffect.h"

namespace Orv {
class SDoubleSpinBox;
class SSpinBox;
} // namespace Orv

namespace Qvk {

class UIDBSilder;
class UIVolumeSilder;

// The limiter's editor: threshold and ceiling as decibel faders (-30 to 0 dB) with the input and output
// meters, and release as a linear fader in milliseconds, each over its number box. Unless the preference
// "advanced_mixing_features_unlocked" is set, the threshold goes no lower than -10 dB: a fader dragged
// below holds the effect and the box there and snaps back with a warning when released; a lower number
// typed is replaced at once, with the warning. GUI thread only.
class UIEffect_Limiter : public UIAbstractEffect {
    ORV_REFLECT_BODY(UIEffect_Limiter);

public:
    class ConstructArgs;

    // The lowest threshold while advanced mixing is locked, dB.
    static constexpr float ThresholdLimit = -10.0f;
    static const char* const ThresholdLimitedTip;

    UIEffect_Limiter();
    ~UIEffect_Limiter() override;
    static ConstructArgs MakeConstructArgs();

    UIVolumeSilder* getReleaseSlider() const { return m_release_slider; }
    Orv::SSpinBox* getReleaseBox() const { return m_release_box; }
    UIDBSilder* getCeilingSlider() const { return m_ceiling_slider; }
    Orv::SDoubleSpinBox* getCeilingBox() const { return m_ceiling_box; }
    UIDBSilder* getThresholdSlider() const { return m_threshold_slider; }
    Orv::SDoubleSpinBox* getThresholdBox() const { return m_threshold_box; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    void onThresholdSlider(float value);
    void onThresholdReleased();
    void onThresholdBox(double value);

    UIVolumeSilder* m_release_slider = nullptr; // controls: owned by the tree
    Orv::SSpinBox* m_release_box = nullptr;
    UIDBSilder* m_ceiling_slider = nullptr;
    Orv::SDoubleSpinBox* m_ceiling_box = nullptr;
    UIDBSilder* m_threshold_slider = nullptr;
    Orv::SDoubleSpinBox* m_threshold_box = nullptr;
};

class UIEffect_Limiter::ConstructArgs : public UIAbstractEffect::ConstructArgs {};

} // namespace Qvk
