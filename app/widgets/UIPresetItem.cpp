/*
 * Builds one preset row: a border holding a single label, which forwards each press to the chooser
 * that made it. onConstruct copies the preset and the chooser from its args before it builds the
 * label, so the label's text comes from the copied preset.
 */
#include "app/widgets/UIPresetItem.h"

#include "app/widgets/UITimbreChooseWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SLabel.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIPresetItem, Orv::SBorder);
ORV_REFLECT_FIELDS(UIPresetItem) {}

void UIPresetItem::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    UITimbreChooseWindow::SetupItemStyle(*this);
    // Set after the shared item style, so this height is the one that stays if that style sets a
    // height too.
    Orv::ControlParts::StyleOf<Orv::SBorder_Style>(*this).Height(20.0f, false);
}

UIPresetItem::UIPresetItem() = default;

UIPresetItem::~UIPresetItem() = default;

UIPresetItem::ConstructArgs UIPresetItem::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIPresetItem::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::U8String UIPresetItem::Text(const SoundFont::Preset& preset) {
    return Orv::U8String::FromInt32(preset.getBankId()) + Orv::U8String("-") +
           Orv::U8String::FromInt32(preset.getPresetId()) + Orv::U8String(" ") + preset.getName();
}

void UIPresetItem::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    // Args of another type leave the default preset and no owner; the label then shows the default
    // preset's text, and presses tell no one.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_preset = own->preset;
        m_owner = own->owner;
    }
    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Text(m_preset));
    Orv::ControlParts::StyleOf<Orv::SLabel_Style>(labelArgs).Margin(Orv::SRectF(5.0f, 0.0f, 5.0f, 0.0f), false);
    m_label = Orv::ControlParts::Make<Orv::SLabel>(labelArgs);
    addWidget(m_label);
}

Orv::SEventReply UIPresetItem::onMouseDown(const Orv::SPointerEvent& event) {
    // The base handler runs first and its reply is returned unchanged. The chooser is told only
    // while the reference still yields a chooser that is not destroyed.
    const Orv::SEventReply reply = Orv::SBorder::onMouseDown(event);
    if (UITimbreChooseWindow* owner = m_owner.get(); owner != nullptr && !owner->isDestroyed()) {
        owner->choosePreset(this);
    }
    return reply;
}

} // namespace Qvk
