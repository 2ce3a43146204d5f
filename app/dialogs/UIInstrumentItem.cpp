/*
 * Provides a 120-by-120 selectable tile for one instrument class in the new-project window.
 * ConstructArgs sets the bordered look and a hover background from the chart colours. onConstruct
 * keeps the owning window as a weak reference, stores the class, and stacks the class's SVG icon
 * above its display name. A mouse press calls select. select records this tile in the window,
 * creates an instance of the class only when it is in the "custom" group (otherwise null), and has
 * the window refresh every tile's border.
 */
#include "app/dialogs/UIInstrumentItem.h"

#include "app/dialogs/InstrumentClassText.h"
#include "app/dialogs/UINewProjectWindow.h"
#include "app/services/AppResourceManager.h"
#include "app/ui/UiParts.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/instrument/Instrument.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIInstrumentItem, Orv::SBorder);
ORV_REFLECT_FIELDS(UIInstrumentItem) {}

// The icon used when an instrument class has no "icon" metadata.
const char* const UIInstrumentItem::DefaultIcon = "icon_default_instrument.svg";

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

} // namespace

void UIInstrumentItem::ConstructArgs::construct() {
    Orv::SBorder::ConstructArgs::construct();
    auto& style = StyleOf<Orv::SBorder_Style>(*this);
    style.Width(120.0f, false).Height(120.0f, false).Margin(Orv::SRectF(2.0f), false);
    // The border starts at zero width, so the colour set here only shows once a width is given.
    style.Border(Orv::SRectF(0.0f), false)
        .BorderColor(Orv::SColorF(0.29f, 0.55f, 0.92f), false)
        .BorderRadius(Orv::SRectCornerF(4.0f), false)
        .PaddingSize(Orv::EPaddingSize::NoBorder, false)
        .BackgroundColor(UiParts::ChartColor("Button.Background", "#4A4D57"), false);
    // The hover background is set only when the "hover" state's style is a border style; otherwise
    // hovering keeps the normal background.
    if (auto* hover = dynamic_cast<Orv::SBorder_Style*>(getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(UiParts::ChartColor("Button.HoverBackground", "#5B5F6A"), true);
    }
}

UIInstrumentItem::UIInstrumentItem() = default;

UIInstrumentItem::~UIInstrumentItem() = default;

UIInstrumentItem::ConstructArgs UIInstrumentItem::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIInstrumentItem::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// Worked example: metadata "piano.svg" gives "resources/piano.svg"; no metadata gives
// "resources/icon_default_instrument.svg".
Orv::U8String UIInstrumentItem::IconPath(const Orv::SClass& instrumentClass) {
    const char* icon = instrumentClass.getMetadata("icon");
    return Orv::U8String("resources/") + Orv::U8String(icon != nullptr ? icon : DefaultIcon);
}

void UIInstrumentItem::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SBorder::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_window = own->window;
        m_instrument_class = own->instrumentClass;
    }
    // With no class, the tile keeps its look but gets no icon or label, and select does nothing
    // for it.
    if (m_instrument_class == nullptr) {
        return;
    }
    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    // White keeps the icon's own colours.
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg(IconPath(*m_instrument_class).data()), false)
        .Color(Orv::SColorF::White, false)
        .HAlign(Orv::EHAlign::Center, false)
        .VAlign(Orv::EVAlign::Center, false);
    Orv::SBox::ConstructArgs iconBoxArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(iconBoxArgs).Fill(true, false);
    iconBoxArgs.PushChild(0)[Make<Orv::SSvgIcon>(iconArgs)];

    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String(InstrumentDisplayName(*m_instrument_class)));
    StyleOf<Orv::SLabel_Style>(labelArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
    Orv::SBox::ConstructArgs labelBoxArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(labelBoxArgs).Height(20.0f, false);
    labelBoxArgs.PushChild(0)[Make<Orv::SLabel>(labelArgs)];

    Orv::SStackBox::ConstructArgs contentArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(contentArgs).Margin(Orv::SRectF(2.0f), false);
    contentArgs.PushChild(0)[Make<Orv::SBox>(iconBoxArgs)].PushChild(0)[Make<Orv::SBox>(labelBoxArgs)];
    addWidget(Make<Orv::SVerticalBox>(contentArgs));
}

void UIInstrumentItem::select() {
    UINewProjectWindow* window = m_window.get();
    // Nothing happens if the window is gone or destroyed, or the tile has no class.
    if (window == nullptr || window->isDestroyed() || m_instrument_class == nullptr) {
        return;
    }
    // The selection is recorded first, then the custom instrument is set, then the borders are
    // redrawn, so the border refresh sees this tile as selected.
    window->setSelectedItem(this);
    Instrument* instrument = nullptr;
    // Only classes in the "custom" group are instantiated; for any other class the window receives
    // null.
    if (InstrumentInGroup(*m_instrument_class, "custom")) {
        Orv::SDynamicObject* object = m_instrument_class->newInstance();
        instrument = dynamic_cast<Instrument*>(object);
        // An object that is not an Instrument is destroyed here, and null is passed on instead.
        if (instrument == nullptr && object != nullptr) {
            object->destroy();
        }
    }
    window->setCustomInstrument(instrument);
    window->updateItemBorders();
}

Orv::SEventReply UIInstrumentItem::onMouseDown(const Orv::SPointerEvent& event) {
    // The base handler runs first, then the tile is selected; the press is reported as handled.
    Orv::SBorder::onMouseDown(event);
    select();
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

} // namespace Qvk
