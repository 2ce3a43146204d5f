#pragma once

#include "orvcore/math/SColorF.h"
#include "orvgui/controls/SPopupWindow.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>

namespace Orv {
class SSpinBox;
}

namespace Qvk {

class UIColorPicker;
class UIColorPickerHue;
class UIColorPickerSV;

// The colour picker's pop-up: a saturation/value square, a hue strip and number boxes for red, green, blue
// and alpha (0..255). Every change is reported at once through `colorChanged`; the square, the strip and
// the boxes follow each other, and the alpha stays unless its own box changes it. GUI thread only.
class UIColorPickerWindow : public Orv::SPopupWindow {
    ORV_REFLECT_BODY(UIColorPickerWindow);

public:
    class ConstructArgs;
    using ColorChangedDelegate = Orv::SDelegate<void(const Orv::SColorF&)>;

    // Pop-up size in units.
    static constexpr float Width = 240.0f;
    static constexpr float Height = 175.0f;

    UIColorPickerWindow();
    UIColorPickerWindow(const UIColorPickerWindow&) = delete;
    UIColorPickerWindow& operator=(const UIColorPickerWindow&) = delete;
    ~UIColorPickerWindow() override;
    static ConstructArgs MakeConstructArgs();

    // The number shown for a channel of 0..1: the nearest integer to channel x 255, halves away from zero.
    static int32_t ChannelNumber(float channel);

    const Orv::SColorF& getColor() const { return m_color; }
    Orv::SSpinBox* getRedBox() const { return m_red_box; }
    Orv::SSpinBox* getGreenBox() const { return m_green_box; }
    Orv::SSpinBox* getBlueBox() const { return m_blue_box; }
    Orv::SSpinBox* getAlphaBox() const { return m_alpha_box; }
    UIColorPickerSV* getSvSquare() const { return m_sv_square; }
    UIColorPickerHue* getHueStrip() const { return m_hue_strip; }
    // The swatch that opened the window, or null (none, or gone).
    UIColorPicker* getPicker() const { return m_picker.get(); }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    // channel: 0 red, 1 green, 2 blue, 3 alpha; value 0..255.
    void onChannelChanged(int channel, int32_t value);
    void onHueChanged(float hue);
    void onSaturationValueChanged(Orv::SVec2 saturationValue);
    // The red, green and blue boxes show the colour.
    void showRgb();
    void report();

    Orv::SColorF m_color = Orv::SColorF::White;
    ColorChangedDelegate m_color_changed;
    Orv::SSpinBox* m_red_box = nullptr; // children, owned by the widget tree
    Orv::SSpinBox* m_green_box = nullptr;
    Orv::SSpinBox* m_blue_box = nullptr;
    Orv::SSpinBox* m_alpha_box = nullptr;
    UIColorPickerSV* m_sv_square = nullptr;
    UIColorPickerHue* m_hue_strip = nullptr;
    Orv::SWidgetRef<UIColorPicker> m_picker;
};

class UIColorPickerWindow::ConstructArgs : public Orv::SPopupWindow::ConstructArgs {
public:
    // The pop-up's look, not resizable, 240 x 175.
    void construct() override;

    Orv::SColorF color = Orv::SColorF::White;
    ColorChangedDelegate colorChanged;
    UIColorPicker* picker = nullptr; // the swatch that opens the window
};

} // namespace Qvk
