#pragma once

#include "app/widgets/UIPointerPickControl.h"
#include "orvgui/widget/SDelegate.h"

namespace Qvk {

// The colour picker's vertical hue strip, red at the top through yellow, green, cyan, blue and magenta back
// to red at the bottom, with a white line at the chosen hue. A left press and drag pick the hue under the
// pointer (degrees, 0 at the top to 360 at the bottom, clamped there). GUI thread only.
class UIColorPickerHue : public UIPointerPickControl {
    ORV_REFLECT_BODY(UIColorPickerHue);

public:
    class ConstructArgs;
    using HueChangedDelegate = Orv::SDelegate<void(float)>;

    UIColorPickerHue();
    UIColorPickerHue(const UIColorPickerHue&) = delete;
    UIColorPickerHue& operator=(const UIColorPickerHue&) = delete;
    ~UIColorPickerHue() override;
    static ConstructArgs MakeConstructArgs();

    // Degrees, 0..360.
    float getHue() const { return m_hue; }
    // Shows `hue` without reporting it.
    void setHue(float hue);

    // The hue at `y` units from the top of a strip `height` units tall, clamped to 0..360.
    static float HueAt(float y, float height);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    void onPaint(Orv::SGraphics* graphics) override;
    void pick(const Orv::SPointerEvent& event) override;

private:
    float m_hue = 0.0f;
    HueChangedDelegate m_hue_changed;
};

class UIColorPickerHue::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    HueChangedDelegate hueChanged;
    float hue = 0.0f; // degrees
};

} // namespace Qvk
