/*
 * Builds one sound-font row. onConstruct copies the font reference and the chooser from its args.
 * It then stacks a name label, a size label in font size 10 and a faint dividing line in a
 * vertical box, which becomes the border's only child. A press runs the base handler first, then
 * tells the chooser to select this row, but only if the chooser is still there and not destroyed.
 */
#include "app/widgets/UISoundFontItem.h"

#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "app/widgets/UITimbreChooseWindow.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/widget/SLabel.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/synth/SoundFont.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UISoundFontItem, Orv::SBorder);
ORV_REFLECT_FIELDS(UISoundFontItem) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

void UISoundFontItem::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    UITimbreChooseWindow::SetupItemStyle(*this);
}

UISoundFontItem::UISoundFontItem() = default;

UISoundFontItem::~UISoundFontItem() = default;

UISoundFontItem::ConstructArgs UISoundFontItem::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UISoundFontItem::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

Orv::U8String UISoundFontItem::NameText(const Orv::U8String& source) {
    return Util::ExtractFileNameFromPath(source, false);
}

Orv::U8String UISoundFontItem::SizeText(uint32_t bytes) {
    // Megabytes here are decimal: 1,500,000 bytes gives 1.5, shown as "1.50mb". The largest
    // uint32_t, 4294967295, gives about "4294.97mb".
    const float megabytes = static_cast<float>(bytes) / 1000000.0f;
    return Orv::U8String::Format("%.2f", static_cast<double>(megabytes)) + Orv::U8String("mb");
}

void UISoundFontItem::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_sound_font = own->soundFont;
        m_owner = own->owner;
    }
    // Without a font, the name label is empty and the size label reads "0.00mb".
    const SoundFont* font = m_sound_font.get();
    UIDividingLine::ConstructArgs lineArgs = UIDividingLine::MakeConstructArgs();
    // White at 20% opacity, so the line only faintly separates rows.
    lineArgs.color = Orv::SColorF(1.0f, 1.0f, 1.0f, 0.2f);
    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_name_label = UiParts::MakeLabel(font != nullptr ? NameText(font->getSrc()) : Orv::U8String(),
                                      {.fontSize = 0, .margin = Orv::SRectF(5.0f, 0.0f, 5.0f, 0.0f)});
    m_size_label = UiParts::MakeLabel(SizeText(font != nullptr ? font->getSize() : 0),
                                      {.fontSize = 10, .margin = Orv::SRectF(5.0f, 0.0f, 5.0f, 0.0f)});
    // Three children from top to bottom: name, size, line.
    columnArgs.PushChild(0)[m_name_label].PushChild(0)[m_size_label].PushChild(0)[Make<UIDividingLine>(lineArgs)];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));
}

Orv::SEventReply UISoundFontItem::onMouseDown(const Orv::SPointerEvent& event) {
    // The reply of the base handler is returned unchanged, whether or not the chooser was told.
    const Orv::SEventReply reply = Orv::SBorder::onMouseDown(event);
    if (UITimbreChooseWindow* owner = m_owner.get(); owner != nullptr && !owner->isDestroyed()) {
        owner->selectSoundFont(this);
    }
    return reply;
}

} // namespace Qvk
