/*
 * The picker pop-up: a saturation/value square, a hue strip and R, G, B, A number boxes, all
 * started in onConstruct from the colour in the args. Each control reports to the window, which
 * rebuilds m_color from it, pushes the new state into the other controls and fires colorChanged.
 * The square and strip are updated through setters that do not report; showRgb writes only the
 * three colour boxes. Alpha comes only from its own box and is carried unchanged through hue and
 * saturation/value changes.
 */
#include "app/widgets/UIColorPickerWindow.h"

#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerHue.h"
#include "app/widgets/UIColorPickerSV.h"
#include "orvcore/math/HSV.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SLabel.h"

#include <cmath>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIColorPickerWindow, Orv::SPopupWindow);
ORV_REFLECT_FIELDS(UIColorPickerWindow) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

constexpr float NumberColumnWidth = 64.0f; // units

// Indices 0, 1 and 2 are red, green and blue; any other index selects alpha. The returned
// reference lets callers both read and write the channel.
float& ColorChannel(Orv::SColorF& color, int channel) {
    switch (channel) {
    case 0:
        return color.r;
    case 1:
        return color.g;
    case 2:
        return color.b;
    default:
        return color.a;
    }
}

// The colour of (h, s, v) with `alpha`.
Orv::SColorF FromHsv(float hue, float saturation, float value, float alpha) {
    // Converted with alpha 1, then the given alpha is put back, so HSV changes never alter the
    // transparency.
    Orv::SColorF color = Orv::HSV(hue, saturation, value, 1.0f).toRGB();
    color.a = alpha;
    return color;
}

} // namespace

void UIColorPickerWindow::ConstructArgs::construct() {
    Orv::SPopupWindow::ConstructArgs::construct();
    auto& style = StyleOf<Orv::SPopupWindow_Style>(*this);
    style.Resizable(false, false);
    // A pop-up takes the size of its content: the window's own width and height.
    style.Width(Width, false).Height(Height, false);
    // The args' size matches the style's width and height.
    size = Orv::SVec2(Width, Height);
}

UIColorPickerWindow::UIColorPickerWindow() = default;

UIColorPickerWindow::~UIColorPickerWindow() = default;

UIColorPickerWindow::ConstructArgs UIColorPickerWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIColorPickerWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

int32_t UIColorPickerWindow::ChannelNumber(float channel) {
    // Rounded, not truncated: 0.5 gives 127.5, which rounds to 128, and 1.0 gives 255.
    return static_cast<int32_t>(std::lround(channel * 255.0f));
}

void UIColorPickerWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SPopupWindow::onConstruct(args);
    // Args of another type leave the colour at its default and m_picker null.
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_color = own->color;
        m_color_changed = own->colorChanged;
        m_picker = own->picker;
    }
    // One HSV conversion seeds both the square and the strip, so they start in agreement with the
    // number boxes.
    const Orv::HSV hsv = m_color.toHSV();

    UIColorPickerSV::ConstructArgs squareArgs = UIColorPickerSV::MakeConstructArgs();
    squareArgs.saturationValue = Orv::SVec2(hsv.s, hsv.v);
    squareArgs.hue = hsv.h;
    // The lambda receives the window bound through `this` as its first argument and forwards the
    // picked point.
    squareArgs.saturationValueChanged = UIColorPickerSV::SaturationValueChangedDelegate(
        this, [](UIColorPickerWindow* window, Orv::SVec2 sv) { window->onSaturationValueChanged(sv); });
    // Fill lets the square take the width left beside the strip and the number column.
    StyleOf<Orv::SControlWidget_Style>(squareArgs).Fill(true, false);
    m_sv_square = Make<UIColorPickerSV>(squareArgs);

    UIColorPickerHue::ConstructArgs hueArgs = UIColorPickerHue::MakeConstructArgs();
    hueArgs.hue = hsv.h;
    hueArgs.hueChanged = UIColorPickerHue::HueChangedDelegate(
        this, [](UIColorPickerWindow* window, float hue) { window->onHueChanged(hue); });
    // A 4-unit left margin keeps the strip apart from the square; it is 20 units wide.
    StyleOf<Orv::SControlWidget_Style>(hueArgs).Margin(Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), false).Width(20.0f, false);
    m_hue_strip = Make<UIColorPickerHue>(hueArgs);

    Orv::SStackBox::ConstructArgs boxesArgs = Orv::SVerticalBox::MakeConstructArgs();
    // Wide enough for "255" beside the step buttons; the square takes the rest.
    StyleOf<Orv::SWidget_Style>(boxesArgs).Padding(Orv::SRectF(4.0f), false).Width(NumberColumnWidth, false);
    static const char* const Labels[4] = {"R:", "G:", "B:", "A:"};
    Orv::SSpinBox** boxes[4] = {&m_red_box, &m_green_box, &m_blue_box, &m_alpha_box};
    for (int channel = 0; channel < 4; ++channel) {
        Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
        labelArgs.Text(Orv::U8String(Labels[channel]));
        // Labels and boxes go into the column in turn: R: and its box, then G:, B: and A:.
        boxesArgs[Make<Orv::SLabel>(labelArgs)];

        Orv::SSpinBox::ConstructArgs boxArgs = Orv::SSpinBox::MakeConstructArgs();
        boxArgs.m_value = ChannelNumber(ColorChannel(m_color, channel));
        // 255 matches ChannelNumber's range for channels in 0..1.
        boxArgs.m_maximum_value = 255;
        boxArgs.ValueChanged(Orv::SSpinBox::ValueChangedDelegate(
            this, [channel](UIColorPickerWindow* window, int32_t value) { window->onChannelChanged(channel, value); }));
        *boxes[channel] = Make<Orv::SSpinBox>(boxArgs);
        boxesArgs[*boxes[channel]];
    }

    Orv::SStackBox::ConstructArgs rowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(rowArgs).Padding(Orv::SRectF(4.0f), false).Fill(true, false);
    rowArgs[m_sv_square];
    rowArgs[m_hue_strip];
    rowArgs[Make<Orv::SVerticalBox>(boxesArgs)];
    addWidget(Make<Orv::SHorizontalBox>(rowArgs));
}

void UIColorPickerWindow::report() {
    Orv::FireDelegate(m_color_changed, m_color);
}

void UIColorPickerWindow::showRgb() {
    m_red_box->setValue(ChannelNumber(m_color.r));
    m_green_box->setValue(ChannelNumber(m_color.g));
    m_blue_box->setValue(ChannelNumber(m_color.b));
}

void UIColorPickerWindow::onChannelChanged(int channel, int32_t value) {
    // Example: 128 in the red box sets r to 128 / 255, about 0.502.
    ColorChannel(m_color, channel) = static_cast<float>(value) / 255.0f;
    // The colour is reported before the square and strip follow; their setters do not report, so
    // there is no second report.
    report();
    // The number boxes keep what was typed; the square and the strip follow.
    const Orv::HSV hsv = m_color.toHSV();
    m_hue_strip->setHue(hsv.h);
    m_sv_square->setHue(hsv.h);
    m_sv_square->setSaturationValue(Orv::SVec2(hsv.s, hsv.v));
}

void UIColorPickerWindow::onHueChanged(float hue) {
    // The square's saturation and value are kept, so only the hue of the colour moves; the strip
    // already shows the new hue.
    const Orv::SVec2 sv = m_sv_square->getSaturationValue();
    m_color = FromHsv(hue, sv.x, sv.y, m_color.a);
    m_sv_square->setHue(hue);
    // Alpha is unchanged here, so its box is left as it is.
    showRgb();
    report();
}

void UIColorPickerWindow::onSaturationValueChanged(Orv::SVec2 saturationValue) {
    // The strip's hue is current, because onChannelChanged and onHueChanged keep it up to date.
    m_color = FromHsv(m_hue_strip->getHue(), saturationValue.x, saturationValue.y, m_color.a);
    showRgb();
    report();
}

} // namespace Qvk
