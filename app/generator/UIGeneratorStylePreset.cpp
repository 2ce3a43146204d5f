/*
 * Builds one row of the style presets pop-up and carries out its two actions. onConstruct copies
 * the path and owner window from its construct args, then builds a hidden cross button and a row
 * button that holds the file-stem label and that cross. Pointer enter and leave on the row show
 * and hide the cross. A row click loads the preset file into the current program and reports back
 * through the owner's styleChanged. A cross click removes the file and destroys the entry.
 */
#include "app/generator/UIGeneratorStylePreset.h"

#include "app/generator/GeneratorStyleContext.h"
#include "app/generator/GeneratorStylePresets.h"
#include "app/generator/UIGeneratorStylePresetsWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SLabel.h"

#include <filesystem>
#include <system_error>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIGeneratorStylePreset, Orv::SBox);
ORV_REFLECT_FIELDS(UIGeneratorStylePreset) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

// The style's window-close icon, or null when no embedded resources are available, in which case
// the cross is built with no image.
Orv::SSvgImage* CloseCross() {
    const Orv::SEmbeddedResources* resources = Orv::StyleEmbeddedResources();
    return resources != nullptr ? resources->m_WindowCloseIcon : nullptr;
}

// Writes the style only when the visibility differs, and tolerates a null widget so a delegate
// firing with no button does nothing.
void SetVisibility(Orv::SWidget* widget, Orv::EVisibility visibility) {
    if (widget != nullptr && widget->getStyle()->getVisibility() != visibility) {
        widget->getStyle()->setVisibility(visibility);
    }
}

} // namespace

UIGeneratorStylePreset::UIGeneratorStylePreset() = default;

UIGeneratorStylePreset::~UIGeneratorStylePreset() = default;

UIGeneratorStylePreset::ConstructArgs UIGeneratorStylePreset::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIGeneratorStylePreset::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Args of another type leave m_path empty and m_owner unset, so the label is empty and loading
// reports to no window.
void UIGeneratorStylePreset::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBox::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_path = own->path;
        m_owner = own->owner;
    }
    // The cross is built before the row because the row's line holds it and the enter and leave
    // delegates reach it through m_delete_button.
    Orv::SSvgIcon::ConstructArgs crossArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(crossArgs).Svg(CloseCross(), false);
    Orv::SButtonBox::ConstructArgs deleteArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(deleteArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Border(Orv::SRectF(0.0f), false)
        .BorderRadius(Orv::SRectCornerF(2.0f), false)
        .Padding(Orv::SRectF(2.0f), false)
        .Visibility(Orv::EVisibility::Hidden, false);
    // The hover tint is set only if the button args carry a "hover" state of the button style
    // type; otherwise the cross has no hover colour.
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(deleteArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 0.0f, 0.0f, 0.2f), true);
    }
    deleteArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIGeneratorStylePreset* entry, const Orv::SPointerEvent&) { entry->deleteStylePreset(); }));
    deleteArgs[Make<Orv::SSvgIcon>(crossArgs)];
    m_delete_button = Make<Orv::SButtonBox>(deleteArgs);

    Orv::SLabel::ConstructArgs nameArgs = Orv::SLabel::MakeConstructArgs();
    // The label shows the stem of the path, so "presets/Blue.json" shows "Blue".
    nameArgs.Text(Orv::U8String(std::filesystem::path(m_path.data()).stem().string().c_str()));
    StyleOf<Orv::SLabel_Style>(nameArgs).Fill(true, false).VAlign(Orv::EVAlign::Center, false);
    Orv::SStackBox::ConstructArgs lineArgs = Orv::SHorizontalBox::MakeConstructArgs();
    lineArgs[Make<Orv::SLabel>(nameArgs)];
    lineArgs[m_delete_button];

    Orv::SButtonBox::ConstructArgs rowArgs = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(rowArgs)
        .BackgroundColor(Orv::SColorF::Transparent, false)
        .Border(Orv::SRectF(0.0f), false)
        .Padding(Orv::SRectF(2.0f), false)
        .Height(20.0f, false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(rowArgs.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f), true);
    }
    // These delegates go through SetVisibility, so they do nothing while m_delete_button is null.
    rowArgs.mouseEnter = Orv::SControlWidget::Delegate(
        this, [](UIGeneratorStylePreset* entry) { SetVisibility(entry->m_delete_button, Orv::EVisibility::Visible); });
    rowArgs.mouseLeave = Orv::SControlWidget::Delegate(
        this, [](UIGeneratorStylePreset* entry) { SetVisibility(entry->m_delete_button, Orv::EVisibility::Hidden); });
    rowArgs.MouseClick(Orv::SButtonBox::ClickDelegate(
        this, [](UIGeneratorStylePreset* entry, const Orv::SPointerEvent&) { entry->loadStylePreset(); }));
    rowArgs[Make<Orv::SHorizontalBox>(lineArgs)];
    m_row = Make<Orv::SButtonBox>(rowArgs);
    addWidget(m_row);
}

// When the context is invalid nothing is loaded, but the owner is still told, so the pop-up still
// closes and the project is still marked modified.
void UIGeneratorStylePreset::loadStylePreset() {
    const GeneratorStyleContext context = GeneratorStyleContext::Current();
    if (context.valid) {
        GeneratorStylePresets::Load(m_path.data(), *context.program);
    }
    // m_owner is a widget reference that is checked for destruction, so an entry that outlives its
    // pop-up calls nothing on it.
    if (UIGeneratorStylePresetsWindow* owner = m_owner.get(); owner != nullptr && !owner->isDestroyed()) {
        owner->styleChanged();
    }
}

// The error_code overload keeps a missing or locked file from throwing. The entry is destroyed
// whether or not the removal succeeded.
void UIGeneratorStylePreset::deleteStylePreset() {
    std::error_code error;
    std::filesystem::remove(m_path.data(), error);
    destroyAll(false);
}

} // namespace Qvk
