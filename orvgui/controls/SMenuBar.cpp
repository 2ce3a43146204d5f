/*
 * Builds a menu bar from construction arguments: a list of menus, an item width, a button template
 * and a popup delegate. onConstruct copies these and creates either a wrapping box or a horizontal
 * box. onConstruct_SetupChildren then adds one SMenuBarButton per menu, made from the template and
 * pointing back to the bar and its menu index. A mouse press on the bar, or the bar losing focus,
 * puts every title button back into its "normal" state and closes the application's pop-up.
 */
#include "orvgui/controls/SMenuBar.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SMenuBar_Style.h"
#include "orvgui/style/StyleDefaults.h"
#include "orvgui/widget/SGuiApplication.h"

#include <cassert>
#include <climits>

namespace Orv {

ORV_REFLECT_CLASS(SMenuBar, SBorder);
ORV_REFLECT_FIELDS(SMenuBar) {
    ORV_FIELD(m_item_width, 0, nullptr, "item-width");
    ORV_FIELD(m_menus);
}

namespace {

using ControlParts::Make;

} // namespace

// The template is constructed here, and its normal, hover and press styles are adjusted, so every
// title button starts from these looks unless a caller replaces the template.
SMenuBar::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SMenuBar_Style());
    menus.setGrowth(150);
    buttonTemplate.construct();
    if (auto* normal = dynamic_cast<SButtonBox_Style*>(buttonTemplate.style.get())) {
        normal->Padding(SRectF(4.0f, 1.0f, 4.0f, 1.0f), false);
    }
    if (auto* hover = dynamic_cast<SButtonBox_Style*>(buttonTemplate.getState(U8String("hover")))) {
        hover->BackgroundColor(ChartRef(&SColorChart::m_MenuBarHoverButton), false);
    }
    if (auto* press = dynamic_cast<SButtonBox_Style*>(buttonTemplate.getState(U8String("press")))) {
        press->BackgroundColor(ChartRef(&SColorChart::m_MenuBarPressButton), false);
    }
}

void SMenuBar::ConstructArgs::construct() {
    SBorder::ConstructArgs::construct();
    // The bar takes focus, so losing it can later close an open menu.
    focusable = true;
}

SMenuBar::SMenuBar() {
    m_menus.setGrowth(150);
}

SMenuBar::ConstructArgs SMenuBar::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SMenuBar::~SMenuBar() = default;

SMenuBar_Style* SMenuBar::getStyle() const {
    return dynamic_cast<SMenuBar_Style*>(getStyleRaw());
}

SMenuBar_Style* SMenuBar::getState(const U8String& name) {
    return dynamic_cast<SMenuBar_Style*>(getStateRaw(name));
}

SStyle* SMenuBar::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SMenuBar_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SMenuBar_Style>(source);
}

SAbstractConstructArgs* SMenuBar::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

SWidget::XMLVirtualElement SMenuBar::isEnableXMLVirtualElement() {
    return {"m_menus", true};
}

// A linear search that returns the first menu with the given id, or null when none matches.
SMenu* SMenuBar::getMenu(const U8String& id) {
    for (SMenu& menu : m_menus) {
        if (menu.m_ID == id) {
            return &menu;
        }
    }
    return nullptr;
}

void SMenuBar::onConstruct(SAbstractConstructArgs* args) {
    SBorder::onConstruct(args);
    const auto* given = dynamic_cast<const ConstructArgs*>(args);
    // Arguments of another class fall back to the defaults from MakeConstructArgs; a copy is taken
    // either way.
    const ConstructArgs own = given != nullptr ? *given : MakeConstructArgs();
    m_menus = own.menus;
    m_item_width = own.itemWidth;
    m_button_template = own.buttonTemplate;
    m_popup_delegate = own.popupDelegate;

    // A wrapping box lets titles flow onto further lines; otherwise they stay on one row.
    if (own.wrap) {
        SWarpBox::ConstructArgs boxArgs = SWarpBox::MakeConstructArgs();
        m_cbox = Make<SWarpBox>(boxArgs);
    } else {
        SStackBox::ConstructArgs boxArgs = SHorizontalBox::MakeConstructArgs();
        m_cbox = Make<SHorizontalBox>(boxArgs);
    }
    addWidget(m_cbox, INT_MAX, 0);
}

void SMenuBar::onConstruct_SetupChildren(SArray<SConstructProxyWidget>& children) {
    SBorder::onConstruct_SetupChildren(children);
    // No container means there is nowhere to put the buttons, so no titles are made.
    if (m_cbox == nullptr) {
        return;
    }
    const SMenuBar_Style* style = getStyle();
    for (int index = 0; index < m_menus.size(); ++index) {
        SMenuBarButton::ConstructArgs args = m_button_template;
        // A template whose style is not a button style gets a fresh SButtonBox_Style, which makes
        // the static_cast below valid.
        if (dynamic_cast<SButtonBox_Style*>(args.style.get()) == nullptr) {
            args.style = SStyleAdaper(new SButtonBox_Style());
        }
        args.menuIndex = index;
        args.menuBar = this;
        auto* buttonStyle = static_cast<SButtonBox_Style*>(args.style.get());
        buttonStyle->BorderRadius(style != nullptr ? style->getMenuButtonRadius() : SRectCornerF(0.0f), true);
        // An item width of 0 leaves each title's width unset so it sizes to its label; 80 makes
        // every title 80 wide.
        buttonStyle->Width(m_item_width != 0.0f ? m_item_width : SWidget_Style::SizeNotSet, false);
        m_cbox->addWidget(Make<SMenuBarButton>(args), INT_MAX, 0);
    }
}

// Only SMenuBarButton children of the container are collected, in child order; an absent container
// gives an empty list.
SArray<SMenuBarButton*> SMenuBar::titles() const {
    SArray<SMenuBarButton*> found;
    if (m_cbox != nullptr) {
        for (SWidget* child : m_cbox->getChildren()) {
            if (auto* title = dynamic_cast<SMenuBarButton*>(child)) {
                found.append(title);
            }
        }
    }
    return found;
}

void SMenuBar::releaseTitles() {
    for (SMenuBarButton* title : titles()) {
        title->setState(U8String("normal"), true, false);
    }
}

// The press is reported as handled after the titles are released and any open pop-up is closed.
SEventReply SMenuBar::onMouseDown(const SPointerEvent&) {
    releaseTitles();
    if (SGuiApplication* application = SGuiApplication::Get()) {
        application->closePopupWindow();
    }
    SEventReply reply;
    reply.m_handled = true;
    return reply;
}

// The current button is also cleared, so no title is still marked current after focus leaves.
void SMenuBar::onLostFocus() {
    releaseTitles();
    m_current_button = nullptr;
    if (SGuiApplication* application = SGuiApplication::Get()) {
        application->closePopupWindow();
    }
}

void SMenuBar::onMenuPopup(SMenu*) {}

} // namespace Orv
