/*
 * Implements the framed text edit on top of STextEditBox. Its arguments add focusability and an
 * "active" style state. The focus handlers switch the widget between "active" and "normal", so the
 * style's transition eases the border colour in and out.
 */
#include "orvgui/controls/STextEdit.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(STextEdit, STextEditBox);
ORV_REFLECT_FIELDS(STextEdit) {}

STextEdit::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new STextEdit_Style());
}

// The base construct runs first, so the edit's own settings (focusable, then the "active" state)
// go on top of what the base set.
void STextEdit::ConstructArgs::construct() {
    STextEditBox::ConstructArgs::construct();
    focusable = true;
    setupDefaultStyle();
}

void STextEdit::ConstructArgs::setupDefaultStyle() {
    // Arguments without an "active" state of the edit's style class are left unchanged instead of
    // failing.
    auto* active = dynamic_cast<STextEdit_Style*>(getState(U8String("active")));
    if (active == nullptr) {
        return;
    }
    SArray<STransitionProperty> fade;
    fade.append(STransitionProperty(U8String("border-color"), 0.4f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
    active->BorderColor(ChartRef(&SColorChart::m_TextEditActiveBorder), false);
    active->Transition(fade, false);
}

STextEdit::STextEdit() = default;

STextEdit::ConstructArgs STextEdit::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

STextEdit::~STextEdit() = default;

STextEdit_Style* STextEdit::getStyle() const {
    return dynamic_cast<STextEdit_Style*>(getStyleRaw());
}

STextEdit_Style* STextEdit::getState(const U8String& name) {
    return dynamic_cast<STextEdit_Style*>(getStateRaw(name));
}

SStyle* STextEdit::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const STextEdit_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<STextEdit_Style>(source);
}

SAbstractConstructArgs* STextEdit::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// The "active" state's transition, set up in setupDefaultStyle, eases the border toward the
// chart's active colour; losing the focus sets "normal" and eases back.
void STextEdit::onFocus() {
    setState(U8String("active"), true, false);
}

void STextEdit::onLostFocus() {
    setState(U8String("normal"), true, false);
}

} // namespace Orv
