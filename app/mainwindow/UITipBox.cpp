/*
 * Builds and runs a short-lived tip box. The construct args carry text, kind and duration. The
 * default style adds entering and leaving states that change opacity and margin with transitions.
 * onConstruct copies the args, places a centred label inside a blurred effect view, and sets the
 * entering state before the normal one so the box animates in. onTick adds up the elapsed time,
 * switches to the leaving state once the duration has passed, and destroys the box one second
 * later.
 */
#include "app/mainwindow/UITipBox.h"

#include "orvapp/application/SApplication.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/STransitionProperty.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITipBox, Orv::SBorder);
ORV_REFLECT_FIELDS(UITipBox) {}

namespace {

// State names shared by the style overrides in setupDefaultStyle and by the setState calls in
// onConstruct and onTick; renaming one means changing every place that uses it.
const Orv::U8String EnteringState("non-init");
const Orv::U8String LeavingState("remove");

// Both the opacity and the margin get a transition of the same length with EaseOutCubic easing, so
// the fade and the slide move as one motion.
Orv::SArray<Orv::STransitionProperty> FadeAndMove(float seconds) {
    Orv::SArray<Orv::STransitionProperty> list;
    for (const char* property : {"opacity", "margin"}) {
        list.append(
            Orv::STransitionProperty(Orv::U8String(property), seconds, 0.0f, Orv::EEasingFunction::EaseOutCubic, 1.0f));
    }
    return list;
}

} // namespace

UITipBox::ConstructArgs::ConstructArgs() {
    style = Orv::SStyleAdaper(new Orv::SBorder_Style());
}

void UITipBox::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    setupDefaultStyle();
}

// The normal look is a faint grey rounded border with a 2-unit margin. The entering state is
// invisible with a fourth margin component of -20, and the leaving state is invisible with +20, so
// changing state slides the box while it fades. Entering lasts 0.5 s and leaving lasts 1 s, which
// matches the extra second onTick waits before it destroys the box.
void UITipBox::ConstructArgs::setupDefaultStyle() {
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(*this)
        .BorderColor(Orv::SColorF(0.5f, 0.5f, 0.5f, 0.2f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .BackgroundColor(Orv::SColorF(0.5f, 0.5f, 0.5f, 0.1f), false)
        .Margin(Orv::SRectF(2.0f), false);
    // If getState returns no SBorder_Style, the dynamic_cast yields null and that override is
    // skipped.
    if (auto* entering = dynamic_cast<Orv::SBorder_Style*>(getState(EnteringState))) {
        entering->Opacity(0.0f, true)
            .Margin(Orv::SRectF(2.0f, 2.0f, 2.0f, -20.0f), true)
            .Transition(FadeAndMove(0.5f), true);
    }
    if (auto* leaving = dynamic_cast<Orv::SBorder_Style*>(getState(LeavingState))) {
        leaving->Opacity(0.0f, true)
            .Margin(Orv::SRectF(2.0f, 2.0f, 2.0f, 20.0f), true)
            .Transition(FadeAndMove(1.0f), true);
    }
}

UITipBox::UITipBox() = default;

UITipBox::~UITipBox() = default;

UITipBox::ConstructArgs UITipBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITipBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITipBox::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Args of any other type keep the member defaults: kind 0, 2 s and empty text.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_kind = own->kind;
        m_duration = own->duration;
        m_text = own->text;
    }
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(m_text);
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(labelArgs)
        .Color(Orv::SColorF(m_kind == 1 ? "#ff7e00" : "#ffffff"), false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false)
        .Margin(Orv::SRectF(20.0f, 2.0f, 20.0f, 2.0f), false);
    Orv::SEffectView::ConstructArgs effectArgs = Orv::SEffectView::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SEffectView_Style>(effectArgs).Blur(0.2f, false);
    // The label is nested inside the blurred effect view, and that view is what gets added to the
    // box.
    effectArgs[Orv::ControlParts::Make<Orv::SLabel>(labelArgs)];
    addWidget(Orv::ControlParts::Make<Orv::SEffectView>(effectArgs));
    // Starts from the entering look and moves into the normal one.
    setState(EnteringState, false, true);
    setState(Orv::U8String("normal"), false, false);
}

void UITipBox::onTick(float seconds) {
    Orv::SBorder::onTick(seconds);
    m_elapsed += seconds;
    Orv::SApplication::RequestFrame(); // shown for a time
    // The destroy check comes first and returns. For example, with a duration of 2, leaving starts
    // just after 2 s, its 1 s transition plays, and just after 3 s the box is destroyed without
    // another setState.
    if (m_elapsed > m_duration + 1.0f) {
        destroyAll(false);
        return;
    }
    // The current-state check keeps setState from being called again on every tick once the box is
    // leaving.
    if (m_elapsed > m_duration && getCurrentState() != LeavingState) {
        setState(LeavingState, true, false);
    }
}

} // namespace Qvk
