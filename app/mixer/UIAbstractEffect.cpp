/*
 * Base for effect panels. onConstruct records the effect from its construct args, and static
 * helpers build the number boxes and fader columns the panels lay out. Both box builders go
 * through StyleNumberBox, which hides the step buttons, makes the box transparent and centres
 * 10-point text with the given suffix. They then set the value, the range and the change delegate.
 * MakeFaderColumn stacks a caption, a fader and a box vertically at a fixed width.
 */
#include "app/mixer/UIAbstractEffect.h"

#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SDoubleSpinBox.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SAbstractSpinBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/editor/Editor.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAbstractEffect, Orv::SBox);
ORV_REFLECT_FIELDS(UIAbstractEffect) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// Works for both the double and the int spin box through their shared SAbstractSpinBox args. The
// font size and text alignment go on the inner text edit args, not on the box's own style.
void StyleNumberBox(Orv::SAbstractSpinBox::ConstructArgs& args, const char* suffix) {
    args.m_show_buttons = false;
    args.m_suffix = Orv::U8String(suffix);
    StyleOf<Orv::SAbstractSpinBox_Style>(args)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .BorderColor(Orv::SColorF::Transparent, false)
        .Padding(Orv::SRectF(0.0f), false);
    StyleOf<Orv::STextEditBox_Style>(args.m_text_edit_args)
        .FontSize(10, false)
        .TextHAlign(Orv::ETextHAlign::Center, false)
        .Padding(Orv::SRectF(0.0f), false);
}

} // namespace

UIAbstractEffect::UIAbstractEffect() = default;

UIAbstractEffect::~UIAbstractEffect() = default;

UIAbstractEffect::ConstructArgs UIAbstractEffect::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAbstractEffect::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIAbstractEffect::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        // Args of any other type leave m_effect unchanged.
        m_effect = own->effect;
    }
}

// All fields are set on the args before Make builds the box. The value isn't clamped to [minimum,
// maximum] here.
Orv::SDoubleSpinBox* UIAbstractEffect::MakeDoubleBox(double value, double minimum, double maximum, bool plusSign,
                                                     const char* suffix,
                                                     const Orv::SDelegate<void(double)>& valueChanged) {
    Orv::SDoubleSpinBox::ConstructArgs args = Orv::SDoubleSpinBox::MakeConstructArgs();
    StyleNumberBox(args, suffix);
    args.m_show_plus_sign = plusSign;
    args.m_value = value;
    args.m_minimum_value = minimum;
    args.m_maximum_value = maximum;
    args.ValueChanged(valueChanged);
    return Make<Orv::SDoubleSpinBox>(args);
}

// Like MakeDoubleBox but for int32 values, and without the plus-sign option.
Orv::SSpinBox* UIAbstractEffect::MakeIntBox(int32_t value, int32_t minimum, int32_t maximum, const char* suffix,
                                            const Orv::SDelegate<void(int32_t)>& valueChanged) {
    Orv::SSpinBox::ConstructArgs args = Orv::SSpinBox::MakeConstructArgs();
    StyleNumberBox(args, suffix);
    args.m_value = value;
    args.m_minimum_value = minimum;
    args.m_maximum_value = maximum;
    args.ValueChanged(valueChanged);
    return Make<Orv::SSpinBox>(args);
}

Orv::SWidget* UIAbstractEffect::MakeFaderColumn(Orv::SLabel* caption, Orv::SWidget* fader, Orv::SWidget* box,
                                                float width, float leftMargin) {
    // Changes the caption's own style in place, so the label passed in is altered even if the
    // column is never used; caption must not be null.
    caption->getStyle()->setHAlign(Orv::EHAlign::Center);
    caption->getStyle()->setMargin(Orv::SRectF(0.0f, 0.0f, 0.0f, 2.0f));
    Orv::SStackBox::ConstructArgs args = Orv::SVerticalBox::MakeConstructArgs();
    // width fixes the column's width, and leftMargin becomes its left margin.
    StyleOf<Orv::SStackBox_Style>(args).Width(width, false).Margin(Orv::SRectF(leftMargin, 0.0f, 0.0f, 0.0f), false);
    // Children are stacked top to bottom in this order: caption, fader, box.
    args[caption];
    args[fader];
    args[box];
    return Make<Orv::SVerticalBox>(args);
}

} // namespace Qvk
