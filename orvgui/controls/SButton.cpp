/*
 * Builds the push button on the button box. The arguments carry the text, the text colour and a
 * whole label argument block. onConstruct turns these into a single SLabel child after the box's
 * own construction. The "hover" and "press" state styles are prepared on the arguments before the
 * widget exists.
 */
#include "orvgui/controls/SButton.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>
#include <climits>

namespace Orv {

// The label is reached from style sheets and field paths through the button.
ORV_REFLECT_CLASS(SButton, SBorder);
ORV_REFLECT_FIELDS(SButton) {
    ORV_FIELD(m_label, 0, nullptr, "w-text,text-w");
}

namespace {

const char* const kDefaultButtonText = "Button";

} // namespace

SButton::ConstructArgs::ConstructArgs() : m_text(kDefaultButtonText), m_text_color(ChartRef(&SColorChart::m_Text)) {
    style = SStyleAdaper(new SButton_Style());
    // The centring applies only when the label block's style is an SLabel_Style.
    if (auto* label = dynamic_cast<SLabel_Style*>(m_label_args.style.get())) {
        label->HAlign(EHAlign::Center, false).VAlign(EVAlign::Center, false);
    }
}

void SButton::ConstructArgs::construct() {
    SButtonBox::ConstructArgs::construct();
    setupDefaultStyle();
}

void SButton::ConstructArgs::setupDefaultStyle() {
    focusable = true;
    // A state that cannot be had as an SButton_Style is left without these settings.
    if (auto* hover = dynamic_cast<SButton_Style*>(getState(U8String("hover")))) {
        SArray<STransitionProperty> fade;
        // Only the background colour is animated when entering hover; border colours switch at
        // once.
        fade.append(STransitionProperty(U8String("background-color"), 0.2f, 0.0f, EEasingFunction::EaseOutCubic, 1.0f));
        hover->Border(SRectF(1.0f), true)
            .BackgroundColor(ChartRef(&SColorChart::m_ButtonHoverBackground), true)
            .BorderColor(ChartRef(&SColorChart::m_ButtonHoverBorder), true)
            .Transition(fade, true);
    }
    if (auto* press = dynamic_cast<SButton_Style*>(getState(U8String("press")))) {
        press->Border(SRectF(1.0f), true)
            .BackgroundColor(ChartRef(&SColorChart::m_ButtonPressBackground), true)
            .BorderColor(ChartRef(&SColorChart::m_ButtonPressBorder), true);
    }
}

SButton::SButton() = default;

SButton::ConstructArgs SButton::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SButton::~SButton() = default;

SButton_Style* SButton::getStyle() const {
    return dynamic_cast<SButton_Style*>(getStyleRaw());
}

SButton_Style* SButton::getState(const U8String& name) {
    return dynamic_cast<SButton_Style*>(getStateRaw(name));
}

SStyle* SButton::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SButton_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SButton_Style>(source);
}

SAbstractConstructArgs* SButton::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SButton::onConstruct(SAbstractConstructArgs* args) {
    SButtonBox::onConstruct(args);
    const auto* own = dynamic_cast<const ConstructArgs*>(args);
    // Arguments of another class fall back to default label arguments, and the button's text and
    // colour are then not applied.
    SLabel::ConstructArgs labelArgs = own != nullptr ? own->m_label_args : SLabel::ConstructArgs();
    if (labelArgs.style.get() == nullptr) {
        // A label block without a style gets a fresh SLabel_Style.
        labelArgs.style = SStyleAdaper(new SLabel_Style());
    }
    if (own != nullptr) {
        labelArgs.m_text = own->m_text;
        if (auto* labelStyle = dynamic_cast<SLabel_Style*>(labelArgs.style.get())) {
            labelStyle->Color(own->m_text_color, false);
        }
    }
    // The label is made through its reflected class and then constructed from the adjusted copy,
    // so the button's own arguments stay unchanged.
    m_label = dynamic_cast<SLabel*>(SLabel::StaticClass()->newInstance());
    assert(m_label != nullptr && "the label class makes labels");
    m_label->construct(&labelArgs);
    addWidget(m_label, INT_MAX);
}

} // namespace Orv
