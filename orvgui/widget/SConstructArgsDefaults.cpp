/*
 * Fills the per-state styles of construction arguments for buttons, menu rows, pop-up windows and
 * menu windows. Each Setup step fetches a named state from the arguments, cast to the expected
 * style class, and chains setters on it. Colours come from the colour chart through ChartColor,
 * and eased transitions are built by Transitions. A state that is missing or of another class is
 * skipped after the debug assertion.
 */
#include "orvgui/widget/SConstructArgsDefaults.h"

#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SAbstractConstructArgs.h"

#include <cassert>

namespace Orv {

namespace {

// In builds without assertions, a missing chart yields SColorChart::NullColor instead of a chart
// reference.
SColorF ChartColor(const char* name) {
    SColorChart* chart = SColorChart::GetInUse();
    assert(chart != nullptr && "default styles read the colour chart in use");
    return chart != nullptr ? chart->getColorRefFromName(name) : SColorChart::NullColor;
}

// Null when the state is absent or not an S; every caller tests the result, so release builds
// simply skip that state.
template <typename S> S* StateOf(SAbstractConstructArgs& args, const char* name) {
    S* style = dynamic_cast<S*>(args.getState(U8String(name)));
    assert(style != nullptr && "the arguments' main style is of the class the defaults are for");
    return style;
}

// One entry per property name, all with the same duration and EaseOutCubic; for example
// {"opacity", "transform"} with 0.25 gives two entries of 0.25 s.
SArray<STransitionProperty> Transitions(std::initializer_list<const char*> properties, float duration) {
    SArray<STransitionProperty> list;
    for (const char* property : properties) {
        list.append(STransitionProperty(U8String(property), duration, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
    }
    return list;
}

} // namespace

void SConstructArgsDefaults::SetupButton(SAbstractConstructArgs& args) {
    if (auto* hover = StateOf<SButton_Style>(args, "hover")) {
        hover->Border(SRectF(1.0f), true)
            .BackgroundColor(ChartColor("Button.HoverBackground"), true)
            .BorderColor(ChartColor("Button.HoverBorder"), true)
            .Transition(Transitions({"background-color"}, 0.2f), true);
    }
    if (auto* press = StateOf<SButton_Style>(args, "press")) {
        press->Border(SRectF(1.0f), true)
            .BackgroundColor(ChartColor("Button.PressBackground"), true)
            .BorderColor(ChartColor("Button.PressBorder"), true);
    }
}

void SConstructArgsDefaults::SetupMenuButton(SAbstractConstructArgs& args) {
    if (auto* normal = StateOf<SMenuButton_Style>(args, "normal")) {
        normal->BackgroundColor(ChartColor("MenuWindow.Button"), true).Padding(SRectF(10, 1, 5, 1), true);
    }
    if (auto* hover = StateOf<SMenuButton_Style>(args, "hover")) {
        hover->BackgroundColor(ChartColor("MenuWindow.HoverButton"), true).Border(SRectF(0.0f), true);
    }
    if (auto* press = StateOf<SMenuButton_Style>(args, "press")) {
        press->BackgroundColor(ChartColor("MenuWindow.PressButton"), true).Border(SRectF(0.0f), true);
    }
}

void SConstructArgsDefaults::SetupPopupWindow(SAbstractConstructArgs& args) {
    if (auto* normal = StateOf<SPopupWindow_Style>(args, "normal")) {
        // Only the resizable flag is set; the pop-up's other style values keep what the arguments
        // already hold.
        normal->Resizable(false, true);
    }
}

void SConstructArgsDefaults::SetupMenuWindow(SAbstractConstructArgs& args) {
    if (auto* normal = StateOf<SMenuWindow_Style>(args, "normal")) {
        normal->Frame(EWindowFrameType::NoFrame, true);
    }
    if (auto* appearing = StateOf<SMenuWindow_Style>(args, "non-init")) {
        appearing->Transition(Transitions({"opacity", "transform"}, 0.25f), true)
            .Opacity(0.0f, true)
            .RenderTransform_Translation(SVec3(0.0f, -5.0f, 0.0f), true);
    }
}

} // namespace Orv
