#pragma once

#include "app/widgets/UIPointerPickControl.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

// The colour picker's saturation/value square for one hue: saturation grows to the right (white to the pure
// hue along the top), value grows upwards (black along the bottom); a ringed dot marks the choice. A left
// press and drag pick the point under the pointer, clamped to the square. GUI thread only.
class UIColorPickerSV : public UIPointerPickControl {
    ORV_REFLECT_BODY(UIColorPickerSV);

public:
    class ConstructArgs;
    // x saturation, y value, both 0..1.
    using SaturationValueChangedDelegate = Orv::SDelegate<void(Orv::SVec2)>;

    UIColorPickerSV();
    UIColorPickerSV(const UIColorPickerSV&) = delete;
    UIColorPickerSV& operator=(const UIColorPickerSV&) = delete;
    ~UIColorPickerSV() override;
    static ConstructArgs MakeConstructArgs();

    float getHue() const { return m_hue; }
    const Orv::SVec2& getSaturationValue() const { return m_saturation_value; }
    // Each shows the value without reporting it.
    void setHue(float hue);
    void setSaturationValue(Orv::SVec2 saturationValue);

    // (saturation, value) at `at` units from the top-left corner of a square of `size`, each clamped to 0..1.
    static Orv::SVec2 SaturationValueAt(Orv::SVec2 at, Orv::SVec2 size);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void pick(const Orv::SPointerEvent& event) override;

private:
    float m_hue = 1.0f; // degrees
    Orv::SVec2 m_saturation_value = Orv::SVec2(0.0f, 0.0f);
    SaturationValueChangedDelegate m_saturation_value_changed;
};

class UIColorPickerSV::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    Orv::SVec2 saturationValue = Orv::SVec2(0.0f, 0.0f);
    float hue = 0.0f; // degrees
    SaturationValueChangedDelegate saturationValueChanged;
};

} // namespace Qvk
